/*
 * Checks how ad providers are registered, which one is selected, and how the static facade passes
 * calls on to it. The order is fixed: providers are registered, the system's Init runs and may
 * initialise them all, and creating the facade component then makes the selection. Fake providers
 * write each call they receive into one list owned by the fixture, so a test can compare the exact
 * calls across several providers in order. Without a selected provider the facade answers false
 * and raises no events.
 */
#include <gmock/gmock.h>

#include <memory>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "services/advertising/AdvertisingEvent.h"
#include "tests/services/ServicesFixture.h"

using Keltra::AdvertisingSystems::Advertising;
using Keltra::AdvertisingSystems::AdvertisingSystem;
using Keltra::AdvertisingSystems::IAdvertisingProvider;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// The three ways a provider's Init can end: true, false or an exception. The system treats false
// and an exception differently when it initialises only the selected provider.
enum class InitResult { Usable, Unusable, Throws };

// A provider that writes what is asked of it into a shared log.
class FakeProvider : public IAdvertisingProvider {
public:
    // The list is borrowed and must outlive the provider. Sharing one list between providers is
    // what makes the order of their calls visible.
    FakeProvider(std::string name, InitResult result, std::vector<std::string>* calls)
        : name_(std::move(name)), result_(result), calls_(calls) {}

    bool Init() override {
        // Written before the outcome is decided, so an attempt that throws or returns false still
        // counts in the expected calls.
        calls_->push_back(name_ + ".Init");
        if (result_ == InitResult::Throws) throw std::runtime_error("no network");
        return result_ == InitResult::Usable;
    }
    bool IsRewardedVideoReady(bool ignoreTime) override {
        calls_->push_back(name_ + ".IsRewardedVideoReady(" + (ignoreTime ? "true" : "false") + ")");
        return true;
    }
    void LoadRewardedVideo() override { calls_->push_back(name_ + ".LoadRewardedVideo"); }
    void ShowRewardedVideo() override { calls_->push_back(name_ + ".ShowRewardedVideo()"); }
    // The two overloads write "()" and "(name)", so the log tells whether a placement was passed
    // on.
    void ShowRewardedVideo(const std::string& placementName) override {
        calls_->push_back(name_ + ".ShowRewardedVideo(" + placementName + ")");
    }

private:
    std::string name_;
    InitResult result_;
    std::vector<std::string>* calls_;
};

class AdvertisingSystemTest : public ServicesTest::Fixture {
protected:
    std::shared_ptr<FakeProvider> Provider(const std::string& name, InitResult result = InitResult::Usable) {
        return std::make_shared<FakeProvider>(name, result, &calls);
    }
    // Selection happens while the component is created, so the tests register their providers and
    // run the system's Init before calling this.
    void CreateFacade() { Engine::GameObject::Create("Advertising")->AddComponent<Advertising>(); }

    std::vector<std::string> calls;
};

TEST_F(AdvertisingSystemTest, AnEmptyRegistrySelectsNothingAndTheFacadeStaysSilent) {
    // Both out-parameters start with old contents to show that a failed lookup clears them rather
    // than leaving them untouched.
    std::string name = "stale";
    AdvertisingSystem::ProviderPtr provider = Provider("stale");
    EXPECT_FALSE(AdvertisingSystem::GetProvider(&name, &provider));
    EXPECT_EQ(name, "");
    EXPECT_EQ(provider, nullptr);

    CreateFacade();
    AdvertisingSystem::Init();
    EXPECT_EQ(Advertising::advertisingProvider(), nullptr);
    EXPECT_FALSE(Advertising::IsRewardedVideoReady(false));
    EXPECT_FALSE(Advertising::IsRewardedVideoReady(true));
    // Drops whatever start-up raised, so the empty list below speaks only for the three facade
    // calls.
    raised.clear();
    Advertising::LoadRewardedVideo();
    Advertising::ShowRewardedVideo();
    Advertising::ShowRewardedVideo("menu_top_bar");
    EXPECT_THAT(raised, IsEmpty());
}

TEST_F(AdvertisingSystemTest, RegistryKeepsNamesInOrderAndRefusesDuplicates) {
    auto first = Provider("A");
    EXPECT_TRUE(AdvertisingSystem::RegisterProvider("A", first));
    EXPECT_TRUE(AdvertisingSystem::RegisterProvider("B", Provider("B")));
    // The refused duplicate does not replace the provider already held: the lookup of "A" below
    // still finds the first object.
    EXPECT_FALSE(AdvertisingSystem::RegisterProvider("A", Provider("A2")));
    EXPECT_FALSE(AdvertisingSystem::RegisterProvider("C", nullptr));
    EXPECT_THAT(AdvertisingSystem::ProviderNames(), ElementsAre("A", "B"));

    AdvertisingSystem::ProviderPtr found;
    EXPECT_TRUE(AdvertisingSystem::GetProvider("A", &found));
    EXPECT_EQ(found, first);
    // The out-parameter still holds A's provider from the lookup before, and a miss resets it to
    // null.
    EXPECT_FALSE(AdvertisingSystem::GetProvider("C", &found));
    EXPECT_EQ(found, nullptr);
    EXPECT_TRUE(AdvertisingSystem::HasProvider("B"));
    EXPECT_TRUE(AdvertisingSystem::UnregisterProvider("B"));
    // Removal reports whether there was something to remove, so the second attempt returns false.
    EXPECT_FALSE(AdvertisingSystem::UnregisterProvider("B"));
    EXPECT_FALSE(AdvertisingSystem::HasProvider("B"));
}

// What the component's creation selects, for registries and settings of every kind.
TEST_F(AdvertisingSystemTest, SelectionTable) {
    struct Entry {
        const char* name;
        InitResult init;
    };
    struct Case {
        const char* what;
        std::vector<Entry> providers;
        bool autoInitAll;
        const char* selected;  // "" for none
        // False both when nothing was selected and when the selected provider's Init threw; the
        // selected name tells the two apart.
        bool initialised;
        // Names left after start-up and creation, in registration order; a provider whose Init
        // returned false is gone from it.
        std::vector<std::string> registryAfter;
        // Init attempts over both steps together, so a second Init of the same provider at
        // creation would show up here.
        std::vector<std::string> initCalls;
    };
    // A throwing Init has two outcomes. Without auto-init, A stays registered and selected but not
    // initialised, and B is never tried. With auto-init, A is dropped as if it had returned false,
    // and selection later picks from the providers that are left.
    const std::vector<Case> table = {
        {"the first registered",
         {{"A", InitResult::Usable}, {"B", InitResult::Usable}},
         false,
         "A",
         true,
         {"A", "B"},
         {"A.Init"}},
        {"FakeAdProvider even when registered last",
         {{"A", InitResult::Usable}, {"FakeAdProvider", InitResult::Usable}},
         false,
         "FakeAdProvider",
         true,
         {"A", "FakeAdProvider"},
         {"FakeAdProvider.Init"}},
        {"a first provider failing Init is dropped for the next",
         {{"A", InitResult::Unusable}, {"B", InitResult::Usable}},
         false,
         "B",
         true,
         {"B"},
         {"A.Init", "B.Init"}},
        {"every provider failing leaves none",
         {{"A", InitResult::Unusable}, {"B", InitResult::Unusable}},
         false,
         "",
         false,
         {},
         {"A.Init", "B.Init"}},
        {"an Init that throws keeps the provider, not initialised",
         {{"A", InitResult::Throws}, {"B", InitResult::Usable}},
         false,
         "A",
         false,
         {"A", "B"},
         {"A.Init"}},
        {"auto-init: each once at start-up, none again at creation",
         {{"A", InitResult::Usable}, {"B", InitResult::Usable}},
         true,
         "A",
         true,
         {"A", "B"},
         {"A.Init", "B.Init"}},
        {"auto-init drops the failing and throwing ones",
         {{"A", InitResult::Throws}, {"B", InitResult::Unusable}, {"C", InitResult::Usable}},
         true,
         "C",
         true,
         {"C"},
         {"A.Init", "B.Init", "C.Init"}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        // The fixture resets once per test, not per row. Without this the registrations of one row
        // would be refused as duplicates or change the next selection.
        ResetServices();
        calls.clear();
        // Writes the flag in both cases, because settings survive ResetServices and a true from an
        // earlier row would otherwise stay.
        Tune("AdvertisingSystemSettings",
             c.autoInitAll ? R"({"autoInitAllProviders": true})" : R"({"autoInitAllProviders": false})");
        for (const Entry& e : c.providers)
            AdvertisingSystem::RegisterProvider(e.name, Provider(e.name, e.init));
        // Opened before Init so that it catches a failure from either step: auto-init logs during
        // Init, a single initialisation during creation.
        Engine::ScopedLogCapture log;
        AdvertisingSystem::Init();
        CreateFacade();
        EXPECT_EQ(Advertising::providerName(), c.selected);
        EXPECT_EQ(Advertising::advertisingProvider() != nullptr, *c.selected != '\0');
        EXPECT_EQ(Advertising::providerInitialised(), c.initialised);
        EXPECT_THAT(AdvertisingSystem::ProviderNames(), ElementsAreArray(c.registryAfter));
        EXPECT_THAT(calls, ElementsAreArray(c.initCalls));
        // Nothing escapes start-up; a throwing Init is one log line.
        bool threw = false;
        for (const Entry& e : c.providers) threw = threw || e.init == InitResult::Throws;
        // The expected count is one at most because no row has more than one throwing provider.
        EXPECT_EQ(log.sink().Count("failed to initialise: no network"), threw ? 1 : 0);
    }
}

TEST_F(AdvertisingSystemTest, TheFacadeForwardsToTheSelectedProvider) {
    AdvertisingSystem::RegisterProvider("A", Provider("A"));
    AdvertisingSystem::Init();
    CreateFacade();
    // Removes the "A.Init" entry, leaving only what the facade forwards.
    calls.clear();
    EXPECT_TRUE(Advertising::IsRewardedVideoReady(false));
    Advertising::LoadRewardedVideo();
    Advertising::ShowRewardedVideo();
    Advertising::ShowRewardedVideo("iap_shop");
    EXPECT_THAT(calls, ElementsAre("A.IsRewardedVideoReady(false)", "A.LoadRewardedVideo",
                                   "A.ShowRewardedVideo()", "A.ShowRewardedVideo(iap_shop)"));
}

}  // namespace
