/*
 * Plays the consent scene from launch to the scene after it and checks the window, the stored keys
 * and the active scene. Preferences carry state from one launch to the next, while ConsentManager
 * is reset at each launch, so a second Launch behaves like a restart of the game. The "asked" key
 * decides whether the player is asked again when consent is missing, and the "granted" key counts
 * by its presence alone. Scene loads take frames to finish, so tests let frames run before they
 * look at the active scene.
 */
#include <gmock/gmock.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/data/Template.h"
#include "engine/input/InputManager.h"
#include "tests/services/ServicesFixture.h"

using Keltra::Consent::ConsentManager;
using Keltra::Consent::ConsentSceneScript;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;

namespace {

constexpr const char* kGranted = ConsentManager::kGrantedKey;
constexpr const char* kAsked = ConsentManager::kAskedKey;

// The game's consent scene at build index 2, with empty scenes around it; index 3 stands for the preload.
class ConsentSceneTest : public ServicesTest::Fixture {
protected:
    // The loader must be installed before the tests load scenes by name. Consent comes from the
    // game's JSON, while ConsentATT is built in code to get the tracking variant of the same
    // script.
    void SetUp() override {
        Fixture::SetUp();
        Engine::InstallSceneLoader();
        auto empty = [](Engine::Scene&) {};
        Engine::SceneManager::SetBuildList({
            {"Start", "", empty},
            {"Init", "", empty},
            {"Consent", "scenes/Consent.json", {}},
            {"Preload", "", empty},
            {"ConsentATT", "",
             [](Engine::Scene& scene) {
                 auto* script =
                     Engine::GameObject::Create("Consent", &scene)->AddComponent<ConsentSceneScript>();
                 // Set after AddComponent has returned, which works because the script reads the
                 // flag later, once the scene runs.
                 script->askTrackingAuthorization = true;
             }},
        });
    }

    // A new start of the game on the same preferences.
    void Launch(const char* scene = "Consent") {
        // Drops what ConsentManager holds in memory but leaves the preferences alone, so the scene
        // has to decide from the stored keys.
        ConsentManager::ResetForTesting();
        Engine::SceneManager::LoadScene(scene);
        Frames(3);
        Settle();
    }
    // Lets a scene load that was asked for run to its end.
    void Settle() { Frames(30); }
    static std::string Scene() { return Engine::SceneManager::GetActiveScene()->name; }
    static ConsentSceneScript* Script() { return ConsentSceneScript::Current(); }
    static bool Has(const char* key) { return Engine::Preferences::HasKey(key); }
    void PressEnter() {
        auto& input = Engine::InputManager::Current();
        // The action is held for one frame and released before the load settles, so the press does
        // not carry over into the next scene.
        input.PressAction("accept");
        Frames(1);
        input.ReleaseAction("accept");
        Settle();
    }
};

TEST_F(ConsentSceneTest, FirstRunAsksAtOnceAndEnterAcceptsAndGoesOn) {
    Launch();
    EXPECT_EQ(Scene(), "Consent");
    ASSERT_NE(Script(), nullptr);
    EXPECT_TRUE(Script()->windowShown());
    EXPECT_THAT(Script()->consentInfoLabel->text(), EndsWith("Privacy Policy is required to play Tolvaran"));
    // Asked counts from the moment the window shows; nothing is granted yet.
    EXPECT_TRUE(Has(kAsked));
    EXPECT_EQ(Engine::Preferences::GetInt(kAsked), 1);
    EXPECT_FALSE(Has(kGranted));
    EXPECT_TRUE(Engine::InputManager::Current().actions().FindMap("ui")->enabled());

    PressEnter();
    EXPECT_EQ(Scene(), "Preload");
    EXPECT_EQ(Engine::Preferences::GetInt(kGranted), 1);
    EXPECT_TRUE(ConsentManager::IsConsentGranted());
    // Enter belongs to the window: once it is gone the map is off again.
    EXPECT_FALSE(Engine::InputManager::Current().actions().FindMap("ui")->enabled());

    // The next start goes straight on.
    Launch();
    EXPECT_EQ(Scene(), "Preload");
    EXPECT_TRUE(ConsentManager::WasConsentAsked());
    EXPECT_TRUE(ConsentManager::IsConsentGranted());
}

TEST_F(ConsentSceneTest, AcceptButtonAgreesLikeEnterAndLearnMoreStaysOnTheWindow) {
    Launch();
    // Opening the policy is not an answer: the window stays up and no grant is stored.
    Script()->learnMoreButton->onClick.Invoke();
    Frames(2);
    EXPECT_THAT(Engine::Sdk::UrlOpener::Opened(), ElementsAre("https://tolvaran.example/privacy"));
    EXPECT_EQ(Scene(), "Consent");
    EXPECT_TRUE(Script()->windowShown());
    EXPECT_FALSE(Has(kGranted));

    Script()->acceptButton->onClick.Invoke();
    Frames(2);
    EXPECT_EQ(Scene(), "Preload");
    EXPECT_TRUE(Has(kGranted));
}

TEST_F(ConsentSceneTest, APlayerWhoLeftWhileTheWindowShowedIsAskedAgain) {
    Launch();
    ASSERT_TRUE(Script()->windowShown());
    // Left without accepting: the next start finds "asked" but not "granted".
    Launch();
    EXPECT_EQ(Scene(), "Consent");
    EXPECT_TRUE(Script()->windowShown());
    EXPECT_FALSE(ConsentManager::IsConsentGranted());
}

TEST_F(ConsentSceneTest, LegacyConsentIsGrantedButTheWindowShowsOnceMore) {
    // The old key is turned into a grant and deleted, but it does not count as having been asked.
    // That is why the window still shows on this launch.
    Engine::Preferences::SetInt(ConsentSceneScript::kLegacyShownKey, 1);
    Launch();
    EXPECT_FALSE(Has(ConsentSceneScript::kLegacyShownKey));
    EXPECT_TRUE(Has(kGranted));
    EXPECT_TRUE(Script()->windowShown());
    EXPECT_TRUE(Has(kAsked));
    // Shown once: the start after that goes on without asking.
    Launch();
    EXPECT_EQ(Scene(), "Preload");
}

TEST_F(ConsentSceneTest, WithdrawnConsentIsReadAsNotGrantedNextTime) {
    ConsentManager::SetConsentAsked(true);
    ConsentManager::SetConsent(true);
    // Withdrawing removes the key instead of storing 0, since a stored 0 would read as granted.
    ConsentManager::SetConsent(false);
    EXPECT_FALSE(Has(kGranted));
    ConsentManager::ResetForTesting();
    EXPECT_FALSE(ConsentManager::IsConsentGranted());
    EXPECT_TRUE(ConsentManager::WasConsentAsked());
    // Only presence counts: any stored value reads as granted.
    Engine::Preferences::SetInt(kGranted, 0);
    ConsentManager::ResetForTesting();
    EXPECT_TRUE(ConsentManager::IsConsentGranted());
}

TEST_F(ConsentSceneTest, PassedByForARunItStoresNothingAndGoesOn) {
    // The mode has to be set before the launch. The legacy key is still there afterwards, which
    // shows that passing by skips the migration as well as the window.
    ConsentSceneScript::SetMode(ConsentSceneScript::Mode::Pass);
    Engine::Preferences::SetInt(ConsentSceneScript::kLegacyShownKey, 1);
    Launch();
    EXPECT_EQ(Scene(), "Preload");
    EXPECT_FALSE(Has(kAsked));
    EXPECT_FALSE(Has(kGranted));
    EXPECT_TRUE(Has(ConsentSceneScript::kLegacyShownKey));
    EXPECT_FALSE(ConsentManager::IsConsentGranted());
}

TEST_F(ConsentSceneTest, TrackingAuthorisationAnswersDecideConsent) {
    struct Case {
        int status;
        bool granted;
    };
    // Status 3 is the one answer that grants; 0, 1 and 2 store "asked" and leave "granted" absent.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, false}, Case{3, true}}) {
        SCOPED_TRACE(c.status);
        // Without this the "asked" key of the previous row would send the scene straight on, and
        // no request would be pending to answer.
        Engine::Preferences::DeleteAll();
        Engine::Sdk::TrackingAuthorization::ResetForTesting();
        Launch("ConsentATT");
        EXPECT_EQ(Scene(), "ConsentATT");
        ASSERT_TRUE(Engine::Sdk::TrackingAuthorization::HasPendingRequest());
        EXPECT_NE(Engine::GameObject::Find("iOSATT"), nullptr);
        EXPECT_FALSE(Has(kAsked));
        ASSERT_TRUE(Engine::Sdk::TrackingAuthorization::Fire(c.status));
        // No frame has run since Fire, so the answer is stored inside the callback itself. The
        // move to Preload needs the frames that Settle runs.
        EXPECT_TRUE(Has(kAsked));
        EXPECT_EQ(Has(kGranted), c.granted);
        Settle();
        EXPECT_EQ(Scene(), "Preload");
    }
    // Once asked, whatever the answer was, the platform is not asked again.
    Engine::Sdk::TrackingAuthorization::ResetForTesting();
    Launch("ConsentATT");
    EXPECT_EQ(Scene(), "Preload");
    EXPECT_EQ(Engine::Sdk::TrackingAuthorization::requestCount(), 0);
    // With no request pending there is no callback to receive a status, so Fire reports false.
    EXPECT_FALSE(Engine::Sdk::TrackingAuthorization::Fire(5));
}

}  // namespace
