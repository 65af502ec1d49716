/*
 * Tests how settings records are read from JSON files, initialised in order and updated
 * afterwards. The tests write their records into a temporary folder that the fixture sets as the
 * content folder. TuningSettings notes its Init and update calls in the shared `events` list,
 * which is how the call order is checked. Init gathers the keys from a holder component in the
 * scene, while InitWith is given them directly.
 */
#include "framework/settings/SettingsManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "framework/initialization/AdditionalReferencesHolder.h"
#include "framework/settings/ExampleSettings.h"
#include "framework/settings/SettingsTypes.h"
#include "tests/support/TestRuntime.h"

using Keltra::Settings::BaseSettings;
using Keltra::Settings::SettingsManager;
using Keltra::Settings::SettingsTypes;

// Release builds write no class log lines.
#ifdef TOLVARAN_RELEASE
constexpr bool kClassLogs = false;
#else
constexpr bool kClassLogs = true;
#endif

namespace {

// Lives outside the fixture because the records are created by the settings code and have no way
// to reach it. SetUp empties it for the next test.
std::vector<std::string> events;

// A record type whose defaults differ from the values in the JSON, so a test can tell which fields
// were written and which were left as they were.
struct TuningSettings : BaseSettings {
    int32_t count = 1;
    float speed = 2.0f;
    std::string label = "default";
    bool failInit = false;

    static void Reflect(Engine::Reflector<TuningSettings>& r) {
        r.Field("count", &TuningSettings::count).Field("speed", &TuningSettings::speed);
        r.Field("label", &TuningSettings::label).Field("failInit", &TuningSettings::failInit);
    }
    void Init() override {
        // Noted before the possible throw, so a failing Init still appears in `events`.
        events.push_back("init " + name);
        if (failInit) throw std::runtime_error("broken record");
    }
    void OnSettingsUpdated() override { events.push_back("updated " + name); }
};
// Ties the class to the name that the records give as their "type".
TOLVARAN_SETTINGS(TuningSettings, "TuningSettings");

class SettingsTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        events.clear();
        SettingsTypes::SetContentFolder(dir.path());
    }
    void TearDown() override {
        SettingsTypes::SetContentFolder({});
        RuntimeTest::TearDown();
    }
    // The key may contain folders: "settings/Late" becomes settings/Late.json below the temporary
    // folder. The temporary stream closes at the end of its statement, so the file is complete
    // before it is loaded.
    void Write(const std::string& key, const std::string& json) {
        std::filesystem::path p = dir.path() / (key + ".json");
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << json;
    }
    TestSupport::TempDir dir;
};

}  // namespace

TEST_F(SettingsTest, RecordsInitialiseByAscendingOrderAndSkipEverythingElse) {
    Write("settings/Late", R"({"type": "TuningSettings", "order": 5})");
    Write("settings/Early", R"({"type": "TuningSettings", "order": -1, "count": 7})");
    Write("settings/Middle", R"({"type": "TuningSettings", "name": "Named", "order": 0})");
    Write("templates/Car", R"({"name": "Car", "components": []})");
    Write("settings/Unknown", R"({"type": "NoSuchSettings"})");
    Write("settings/Broken", R"({"type": "TuningSettings", )");

    Engine::GameObject* go = Engine::GameObject::Create("Init");
    auto* holder = go->AddComponent<Keltra::Initialization::AdditionalReferencesHolder>();
    // The keys are listed out of order and mixed with a template, a missing file, an unknown type
    // and cut-off JSON. Those four are skipped, which leaves three of the seven.
    for (const char* key : {"settings/Late", "templates/Car", "settings/Early", "settings/Missing",
                            "settings/Unknown", "settings/Broken", "settings/Middle"})
        holder->additionalReferencesSettings.additionalReferences.push_back({key});
    SettingsManager::Init();

    EXPECT_EQ(events, (std::vector<std::string>{"init Early", "init Named", "init Late"}));
    ASSERT_EQ(SettingsManager::allSettings().size(), 3u);
    // Init runs by ascending order (-1, 0, 5), but allSettings keeps the order of the keys, so
    // "Late" stays first.
    EXPECT_EQ(SettingsManager::allSettings()[0]->name, "Late");
    // A name in the JSON replaces the one taken from the last part of the key.
    EXPECT_TRUE(SettingsManager::HasSettings("Named"));
    EXPECT_FALSE(SettingsManager::HasSettings("Middle"));
    auto* early = SettingsManager::GetSettings<TuningSettings>("Early");
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->count, 7);
    EXPECT_EQ(early->speed, 2.0f);
    EXPECT_STREQ(early->TypeName(), "TuningSettings");
    EXPECT_EQ(SettingsManager::GetSettings("Car"), nullptr);
}

TEST_F(SettingsTest, DuplicatesKeepTheFirstAndAFailingInitSkipsOnlyItself) {
    Write("a/Dup", R"({"type": "TuningSettings", "count": 1})");
    Write("b/Dup", R"({"type": "TuningSettings", "count": 2})");
    Write("Bad", R"({"type": "TuningSettings", "failInit": true})");
    Write("Good", R"({"type": "TuningSettings", "order": 1})");
    Engine::ScopedLogCapture log;
    SettingsManager::InitWith({"a/Dup", "Bad", "b/Dup", "Good"});

    // Records of equal order keep their place in the list, and "Good" with order 1 comes last. The
    // second "Dup" still runs its Init, yet the first one, with count 1, is what GetSettings
    // returns.
    EXPECT_EQ(events, (std::vector<std::string>{"init Dup", "init Bad", "init Dup", "init Good"}));
    EXPECT_EQ(SettingsManager::GetSettings<TuningSettings>("Dup")->count, 1);
    if (kClassLogs) {
        EXPECT_TRUE(log.Contains(std::string(SettingsManager::kDuplicateError) + "Dup"));
        EXPECT_TRUE(log.Contains("'Bad' failed to initialise: broken record"));
    }
    // A record whose Init threw stays registered, and those after it are still initialised.
    EXPECT_TRUE(SettingsManager::HasSettings("Bad"));
    EXPECT_TRUE(SettingsManager::HasSettings("Good"));
}

TEST_F(SettingsTest, UpdatesOverwriteOnlyTheGivenFieldsInOrderGroups) {
    Write("First", R"({"type": "TuningSettings", "order": 2, "label": "first"})");
    Write("Second", R"({"type": "TuningSettings", "order": -4})");
    SettingsManager::InitWith({"First", "Second"});
    events.clear();

    SettingsManager::UpdateSettingsInstance("First", R"({"count": 9})");
    auto* first = SettingsManager::GetSettings<TuningSettings>("First");
    EXPECT_EQ(first->count, 9);
    EXPECT_EQ(first->speed, 2.0f);
    EXPECT_EQ(first->label, "first");
    EXPECT_EQ(events, std::vector<std::string>{"updated First"});

    events.clear();
    // Unreadable JSON and an unknown name change no field and trigger no update call.
    SettingsManager::UpdateSettingsInstance("First", "{not json");
    SettingsManager::UpdateSettingsInstance("Nobody", R"({"count": 1})");
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(first->count, 9);

    // Updates are applied by the record's order, so "Second" (-4) goes before "First" (2) although
    // it is listed later. The two for "First" keep their sequence and both take effect; the
    // unknown name is passed over.
    SettingsManager::UpdateSettingsCollectionWithOrder({{"First", R"({"speed": 4})"},
                                                        {"Nobody", "{}"},
                                                        {"Second", R"({"label": "b"})"},
                                                        {"First", R"({"label": "again"})"}});
    EXPECT_EQ(events, (std::vector<std::string>{"updated Second", "updated First", "updated First"}));
    EXPECT_EQ(first->speed, 4.0f);
    EXPECT_EQ(first->label, "again");
}

TEST_F(SettingsTest, TheExampleRecordPublishesItselfAtInit) {
    Write("settings/ExampleSettings", R"({"type": "ExampleSettings"})");
    // The instance is static, so a value from earlier use could make the check pass without Init
    // having set it.
    Keltra::Settings::ExampleSettings::instance = nullptr;
    SettingsManager::InitWith({"settings/ExampleSettings"});
    EXPECT_EQ(Keltra::Settings::ExampleSettings::instance, SettingsManager::GetSettings("ExampleSettings"));
    // Two null pointers would also compare equal above, so this check is needed as well.
    EXPECT_NE(Keltra::Settings::ExampleSettings::instance, nullptr);
}
