/*
 * Drives the game manager through first and later launches, the menu, entering play, map streaming
 * and death, with real scene loads and events. A typical test brings the flow to a known state,
 * raises a request, waits for a closing event and compares the recorded names with the expected
 * order. The launch tests also read and change the files in the data folder, since these decide
 * what a relaunch finds. With the fake map streaming registered, the flow stops until the test
 * itself raises GameMapLoaded.
 */
#include "gameflow/game/GameManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/data/ComponentRegistry.h"
#include "framework/events/GameEventArgs.h"
#include "framework/events/OtherGameEvents.h"
#include "framework/helpers/SceneHelper.h"
#include "tests/gameflow/game/GameFlowFixture.h"

namespace GameFlowTest {
// Registers the fader under the type name used in the TestMenu JSON; without it the template's
// component could not be created and no fade would be answered.
TOLVARAN_COMPONENT(TestFader, "TestFader");
}  // namespace GameFlowTest

using GameFlowTest::FakeMapStreaming;
using Keltra::Currencies::CurrencyManager;
using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::GlobalConfigs::GlobalConfig;
using Keltra::Storage::Files::FileStorage;
using Names = std::vector<std::string>;

namespace {

class GameManagerTest : public GameFlowTest::GameFlowTest {
protected:
    // Returns the raw text of the file. If it cannot be opened the result is empty, so a search
    // for an expected key fails.
    std::string SavedConfig() const {
        std::ifstream in(dir.path() / "KeltraFiles" / "GlobalConfig" / "savedGlobalConfigs.txt",
                         std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // No test expects -1, so a lookup that leaves the amount untouched shows up as a failure.
    static int32_t Money() {
        int32_t amount = -1;
        CurrencyManager::GetCurrencyAmount("Money", amount);
        return amount;
    }
    // The fallback of -1 differs from all the values the tests expect, so a key without a value
    // cannot match by chance.
    static float Float(const std::string& key) { return GlobalConfig::Get<float>(key, -1.0f)->value; }
};

// ---- Launch ----

TEST_F(GameManagerTest, FirstLaunchWritesTheStartingCellAllDefaultsAndTheFlagAfterThem) {
    // Starts as true, so the test also fails if the hook is never called.
    bool flagWhileSaving = true;
    // Looks for the flag file in the middle of the config save. Were the flag written first, a
    // process that ended in between would count as launched and never get its one-time defaults.
    GlobalConfig::SetAfterCollectHookForTesting(
        [&] { flagWhileSaving = FileStorage::FileExists(GameManager::firstLaunchKey); });
    Launch();
    // The hook holds a local variable by reference, so it must not outlive this test.
    GlobalConfig::SetAfterCollectHookForTesting({});

    EXPECT_TRUE(GameManager::IsFirstLaunch());
    EXPECT_FALSE(flagWhileSaving) << "the flag must follow the saved defaults";
    // Starts as true, so the false checked below has to come from the file.
    bool flag = true;
    ASSERT_TRUE(FileStorage::ReadBool(GameManager::firstLaunchKey, flag));
    EXPECT_FALSE(flag);
    // This is the playerStartingTile of the Setup scene, expected both in the registry and as text
    // in the preferences.
    EXPECT_EQ(Player::LastLocationFragment(), (Engine::Vector2Int{3, -2}));
    EXPECT_EQ(Engine::Preferences::GetString(Player::kLastLocationKey), "3,-2");

    // These are read from the live config, so the list also covers values that are set at launch
    // but not saved.
    for (auto [key, value] : std::initializer_list<std::pair<const char*, float>>{
             {"ScreenHelper.FadeTime", 1},
             {"Vehicles.Wheeled.ExplodeTime", 5},
             {"Vehicles.Wheeled.DestroyTime", 5},
             {"Vehicles.Wheeled.PhysicsMovementDistance", 150},
             {"Pedestrians.PhysicsMovementDistance", 120},
             {"SoundManager.SfxVolume", 1},
             {"SoundManager.MusicVolume", 1},
             {"SoundManager.MasterVolume", 1},
             {"InputSystem.SensitivityX", 2.5f},
             {"InputSystem.SensitivityY", 2.5f}})
        EXPECT_FLOAT_EQ(Float(key), value) << key;
    EXPECT_EQ(GlobalConfig::Get<std::string>("Vehicles.UI.LayoutName")->value.Get(), "Vehicle_Arrows");
    EXPECT_EQ(GlobalConfig::Get<int>("UI.SteeringTypeChooser.LayoutIndex", -1)->value.Get(), 0);

    // Saved: the seven first-launch values only.
    const std::string saved = SavedConfig();
    for (const char* key : {"Vehicles.UI.LayoutName", "UI.SteeringTypeChooser.LayoutIndex",
                            "SoundManager.SfxVolume", "SoundManager.MusicVolume", "SoundManager.MasterVolume",
                            "InputSystem.SensitivityX", "InputSystem.SensitivityY"})
        EXPECT_NE(saved.find(key), std::string::npos) << key;
    // Live values that must stay out of the file. The relaunch test shows for the fade time that
    // it is set again at start.
    for (const char* key :
         {"ScreenHelper.FadeTime", "Vehicles.Wheeled.ExplodeTime", "Pedestrians.PhysicsMovementDistance"})
        EXPECT_EQ(saved.find(key), std::string::npos) << key;

    EXPECT_EQ(Money(), 3000);
    // The file is read directly below, so the write must have finished.
    CurrencyManager::WaitForSave();
    std::ifstream money(dir.path() / "KeltraFiles" / "Currencies" / "Money", std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(money), {});
    // The amount is stored as a four-byte little-endian integer: 3000 is 0x0BB8, hence b8 0b 00
    // 00. The length is given explicitly because the literal would otherwise end at its first zero
    // byte.
    EXPECT_EQ(bytes, std::string("\xb8\x0b\x00\x00", 4));
}

// Changes settings that are saved, one that is set at launch, the money and the last cell. After
// the relaunch the fade time alone is back at its default.
TEST_F(GameManagerTest, LaterLaunchesKeepWhatThePlayerChoseAndWhatTheyHave) {
    Launch();
    GlobalConfig::Set<float>("SoundManager.MasterVolume", 0.3f);
    GlobalConfig::Set<float>("InputSystem.SensitivityX", 1.5f);
    GlobalConfig::Set<float>("ScreenHelper.FadeTime", 4.0f);
    GlobalConfig::SaveConfigs();
    // Leaves 3000 - 1766 = 1234, so starting money granted a second time would show in the
    // balance.
    CurrencyManager::RemoveCurrency("Money", 1766);
    CurrencyManager::SaveData();
    Player::SetLastLocationFragment({7, 8});

    Relaunch();
    EXPECT_FALSE(GameManager::IsFirstLaunch());
    EXPECT_FLOAT_EQ(Float("SoundManager.MasterVolume"), 0.3f);
    EXPECT_FLOAT_EQ(Float("InputSystem.SensitivityX"), 1.5f);
    EXPECT_FLOAT_EQ(Float("ScreenHelper.FadeTime"), 1.0f) << "written at every launch";
    EXPECT_EQ(Player::LastLocationFragment(), (Engine::Vector2Int{7, 8}));
    EXPECT_EQ(Money(), 1234);
}

// Only a missing flag is a first launch: a damaged one must not put the one-time defaults over the saved
// settings. It is set aside, logged and written again as not-first.
TEST_F(GameManagerTest, ADamagedFlagFileIsSetAsideAndNotAFirstLaunch) {
    Launch();
    GlobalConfig::Set<float>("SoundManager.SfxVolume", 0.5f);
    GlobalConfig::SaveConfigs();
    const std::filesystem::path flag = dir.path() / "KeltraFiles" / GameManager::firstLaunchKey;
    // The cases are an empty file, one byte that is neither 0 nor 1, two zero bytes and four other
    // bytes. The zeros need their explicit length, or that string would be as empty as the first.
    for (const std::string& bytes :
         {std::string(), std::string("\x07"), std::string("\x00\x00", 2), std::string("\x8d\xf1\x07\x3e")}) {
        // A config save still under way is finished before files are changed by hand.
        GlobalConfig::WaitForSave();
        // Each round expects its file under the suffix ending in 1, so the copy set aside by the
        // round before has to go first.
        std::filesystem::remove_all(flag.string() + ".damaged-1");
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the relaunch reads it.
        std::ofstream(flag, std::ios::binary | std::ios::trunc) << bytes;
        // Opened anew in each round, so the count below covers a single relaunch.
        Engine::ScopedLogCapture log;
        Relaunch();
        EXPECT_FALSE(GameManager::IsFirstLaunch()) << bytes.size() << " bytes";
        EXPECT_FLOAT_EQ(Float("SoundManager.SfxVolume"), 0.5f) << "no one-time defaults over saved settings";
        EXPECT_EQ(log.sink().Count("damaged file '" + flag.string() + "'"), 1);
        std::ifstream aside(flag.string() + ".damaged-1", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), bytes);
        bool first = true;
        // The file must be readable again and also hold false, which is why both the result and
        // the value are checked.
        EXPECT_TRUE(FileStorage::ReadBool(GameManager::firstLaunchKey, first));
        EXPECT_FALSE(first);
    }
}

TEST_F(GameManagerTest, ASecondGameManagerRemovesItselfAndChangesNothing) {
    Launch();
    // A handle turns false when its object is destroyed, which a raw pointer would not show.
    Engine::Handle<GameManager> first(GameManager::Instance());
    ASSERT_TRUE(first);
    // With the flag gone, a second manager that ran its set-up would take this for a first launch
    // and write the file again. The file staying away is the proof that it did not.
    FileStorage::DeleteFile(GameManager::firstLaunchKey);
    // Brings in a second GameManager object while the first one lives on across the scene load.
    Engine::SceneManager::LoadScene("Setup");
    Frames(3);
    EXPECT_TRUE(first);
    EXPECT_EQ(GameManager::Instance(), first.Get());
    EXPECT_FALSE(FileStorage::FileExists(GameManager::firstLaunchKey))
        << "the copy must not have run its set-up";
    ASSERT_NE(Engine::GameObject::Find("GameManager"), nullptr);
}

// ---- Menu ----

TEST_F(GameManagerTest, TheMenuCreatesTheUiManagersOnceAndShowsItself) {
    ToMenu();
    // Only keeps repeats, so this also shows that each event was raised once.
    EXPECT_EQ(Only({"ShowMenu", "HideLoadingScreen"}), (Names{"ShowMenu", "HideLoadingScreen"}));
    EXPECT_TRUE(GameManager::IsMenuLoaded());
    // As children of the game manager, the UI managers stay with it when the scene changes.
    Engine::Transform* managers = GameManager::Instance()->transform();
    ASSERT_NE(Engine::GameObject::Find("TestMenu"), nullptr);
    EXPECT_EQ(Engine::GameObject::Find("TestMenu")->transform()->parent(), managers);
    EXPECT_EQ(Engine::GameObject::Find("TestGameUi")->transform()->parent(), managers);

    LoadGame("Game");
    ASSERT_TRUE(RunUntil(GameEvent::GameLoadFinished));
    EXPECT_TRUE(GameManager::IsGameSceneLoaded("Game"));
    // The way back to the menu uses the same request event as a game scene.
    LoadGame("Menu");
    // The list has not been cleared since ToMenu, so the first MenuSceneLoaded is still in it and
    // the second is the one to wait for.
    ASSERT_TRUE(RunUntil(GameEvent::MenuSceneLoaded, 2));
    Frames(1);
    EXPECT_FALSE(GameManager::IsGameLoaded());
    EXPECT_EQ(GameManager::GetLoadedGameScene(), "");
    // Find returns a single object and could not reveal a duplicate, so the children are counted
    // by name.
    int menus = 0;
    for (Engine::Transform* child : managers->children()) menus += child->gameObject()->name == "TestMenu";
    EXPECT_EQ(menus, 1);
}

// ---- Entering play ----

TEST_F(GameManagerTest, EnteringPlayRunsTheWholeSequenceInOrder) {
    ToMenu();
    raised.clear();
    LoadGame("Game");
    // Loading counts from the request itself, before a frame has run.
    EXPECT_TRUE(GameManager::IsGameLoading());
    ASSERT_TRUE(RunUntil(GameEvent::GameLoadFinished));
    // The possession routine unfades the screen; the game manager's own unfade then finds it under way.
    const Names sequence{"LoadGameScene",         "FadeScreen",    "ScreenFaded",   "ShowLoadingScreen",
                         "GameSceneLoaded",       "GameMapLoaded", "HideUiElement", "PossessControllable",
                         "PossessedControllable", "UnFadeScreen",  "PlayerSpawned", "HideLoadingScreen",
                         "GameLoadFinished"};
    // The lists are compared as a whole, so a missing, repeated or swapped event fails the test.
    EXPECT_EQ(Only({"LoadGameScene", "FadeScreen", "ScreenFaded", "ShowLoadingScreen", "GameSceneLoaded",
                    "GameMapLoaded", "HideUiElement", "PossessControllable", "PossessedControllable",
                    "UnFadeScreen", "PlayerSpawned", "HideLoadingScreen", "GameLoadFinished"}),
              sequence);
    EXPECT_EQ(Count("LoadGameMap"), 0) << "no map here";
    EXPECT_FALSE(GameManager::IsGameLoading());
    EXPECT_TRUE(GameManager::IsGameLoaded());
    EXPECT_TRUE(GameManager::IsGameSceneLoaded("Game"));
    EXPECT_FALSE(GameManager::IsGameSceneLoaded("Menu"));

    auto characters = Characters();
    ASSERT_EQ(characters.size(), 1u);
    const Engine::Vector3 at = characters[0]->transform()->position();
    // The spawn point is picked at random, so either position is right.
    EXPECT_TRUE(at == (Engine::Vector3{0, 0, 10}) || at == (Engine::Vector3{10, 0, 0}));
    // The possessing manager, the character itself and the player registry each keep their own
    // record of who is in control, and the three must agree.
    EXPECT_EQ(PossessingManager::CurrentlyPossessed(), characters[0]);
    EXPECT_TRUE(characters[0]->isPossessed);
    EXPECT_EQ(Player::currentCharacter.Get(), characters[0]);
    EXPECT_TRUE(Keltra::Input::InputSystem::IsInputEnabled());
    // The load can count as finished while the screen is still unfading, so the fader's answer is
    // awaited before the last check.
    RunUntil(GameEvent::ScreenUnFaded);
    EXPECT_FALSE(ScreenHelper::IsFaded());
}

TEST_F(GameManagerTest, TwoRequestsInOneFrameLoadTheSceneOnce) {
    ToMenu();
    int loads = 0;
    // Counts loads of 'Game' alone. A load of the other scene would show in the loaded scene's
    // name at the end.
    const int token = Engine::SceneManager::sceneLoaded().Connect(
        [&](Engine::Scene* s, Engine::LoadSceneMode) { loads += s->name == "Game"; });
    LoadGame("Game");
    // The first request has already put the manager into its loading state, so this one is dropped
    // although it names another scene.
    LoadGame("BareGame");
    ASSERT_TRUE(RunUntil(GameEvent::GameLoadFinished));
    // Gives a request that was queued instead of dropped the time to show up.
    Frames(30);
    // The handler holds the counter by reference, so it is disconnected while the counter still
    // exists.
    Engine::SceneManager::sceneLoaded().Disconnect(token);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(Count(GameEvent::FadeScreen), 1);
    EXPECT_EQ(GameManager::GetLoadedGameScene(), "Game");
}

TEST_F(GameManagerTest, ALoadWhileFadedGoesOnWithoutAFade) {
    ToMenu();
    ScreenHelper::Fade();
    ASSERT_TRUE(RunUntil(GameEvent::ScreenFaded));
    raised.clear();
    LoadGame("Game");
    // No frame has run since the request, and the list is unfiltered. It therefore shows that the
    // loading screen step happened inside the event call and that no FadeScreen was raised.
    EXPECT_EQ(raised, (Names{"LoadGameScene", "ShowLoadingScreen"})) << "straight on, in the request";
}

TEST_F(GameManagerTest, OtherPayloadsAndUnknownScenesAreNotLoaded) {
    ToMenu();
    raised.clear();
    // The scene name has to arrive as a string, so neither an int nor a missing payload may start
    // a load.
    EventSystem::CallEvent(GameEvent::LoadGameScene, EventArgs<int>(2));
    EventSystem::CallEvent(GameEvent::LoadGameScene);
    EXPECT_FALSE(GameManager::IsGameLoading());
    {
        Engine::ScopedLogCapture capture;
        // The payload is right but the name is unknown. It must be refused before the fade, or the
        // screen would go dark for a load that never comes.
        LoadGame("Atlantis");
        EXPECT_TRUE(capture.Contains("scene 'Atlantis' is not in the build list"));
    }
    EXPECT_FALSE(GameManager::IsGameLoading());
    EXPECT_EQ(Count(GameEvent::FadeScreen), 0);
    // A real request afterwards still works.
    LoadGame("Game");
    EXPECT_TRUE(RunUntil(GameEvent::GameLoadFinished));
}

TEST_F(GameManagerTest, ASceneRequestRefusedByTheManagerLetsTheNextOneThrough) {
    ToMenu();
    {
        Engine::ScopedLogCapture capture;
        // SceneHelper keeps a loading flag of its own beside the manager's state. The failure
        // event goes with clearing it; if it stayed set, the request for 'Game' below would be
        // stuck behind one that had already failed.
        SceneHelper::LoadGameScene("Atlantis");
    }
    EXPECT_EQ(Count(OtherGameEvents::GameSceneLoadFailed), 1);
    EXPECT_FALSE(SceneHelper::isLoadingScene);
    SceneHelper::LoadGameScene("Game");
    EXPECT_TRUE(SceneHelper::isLoadingScene);
    ASSERT_TRUE(RunUntil(GameEvent::GameLoadFinished));
    EXPECT_EQ(GameManager::GetLoadedGameScene(), "Game");
    EXPECT_FALSE(SceneHelper::isLoadingScene);
}

TEST_F(GameManagerTest, WithoutSpawnPointsOrMapThePlayerStartsAtTheOrigin) {
    ToMenu();
    // This scene's GameSceneLoaded carries no scene name, and the load must finish all the same.
    LoadGame("BareGame");
    ASSERT_TRUE(RunUntil(GameEvent::GameLoadFinished));
    auto characters = Characters();
    ASSERT_EQ(characters.size(), 1u);
    EXPECT_EQ(characters[0]->transform()->position(), Engine::Vector3::zero());
}

TEST_F(GameManagerTest, SpawnPointsArePickedAtRandomAndAllOfThemServe) {
    ToMenu();
    LoadGame("Game");
    ASSERT_TRUE(RunUntil(GameEvent::GameLoadFinished));
    int north = 0, east = 0;
    // With two equally likely points, 200 draws give about 100 each with a standard deviation of
    // about 7. The bound of 60 lies more than five deviations below that, so a fair pick
    // practically never fails, while a neglected point is caught.
    for (int i = 0; i < 200; ++i) {
        const Engine::Vector3 p = GameManager::GetPlayerSpawnPoint();
        // Each comparison adds 0 or 1, so a position that is neither point leaves the sum below
        // 200.
        north += p == Engine::Vector3{0, 0, 10};
        east += p == Engine::Vector3{10, 0, 0};
    }
    EXPECT_EQ(north + east, 200);
    EXPECT_GT(north, 60);
    EXPECT_GT(east, 60);
}

TEST_F(GameManagerTest, AMissingCharacterTemplateIsReportedAndTheLoadStillFinishes) {
    ToMenu();
    // Changed on the live manager once the menu is up, so the lookup for the spawn gets null from
    // TestTemplate.
    GameManager::Instance()->playerCharacterPrefab.key = "Nobody";
    Engine::ScopedLogCapture capture;
    LoadGame("Game");
    // The load has to end even without a character, or the flow would stay in its loading state.
    ASSERT_TRUE(RunUntil(GameEvent::GameLoadFinished));
    EXPECT_TRUE(capture.Contains("no player character template 'Nobody'"));
    EXPECT_EQ(Count(GameEvent::PlayerSpawned), 0);
}

// ---- With map streaming ----

class GameManagerMapTest : public GameManagerTest {
public:
    // Public because tests form the pointer &GameManagerMapTest::Track, which C++ does not allow a
    // derived test class to do for a protected member of its base. Arguments of another type are
    // ignored. Names are kept instead of pointers, as an object may be gone when the lists are
    // compared.
    void Track(const Keltra::Events::EventArgs<>* args) {
        if (auto* a = Keltra::Events::ArgsAs<TrackedGameObjectEventArgs>(args))
            tracked.push_back(a->m_trackedObject ? a->m_trackedObject->name : "(null)");
    }

protected:
    void SetUp() override {
        GameManagerTest::SetUp();
        // Registered before a test launches the game, so the manager finds streaming from the
        // start. The registration holds the address of a member, which is why TearDown has to take
        // it back.
        IMapStreaming::Register(&map);
    }
    void TearDown() override {
        IMapStreaming::Unregister(&map);
        GameManagerTest::TearDown();
    }
    // The objects map streaming was told to follow, by name.
    Names Tracked() const { return tracked; }
    FakeMapStreaming map;
    Names tracked;
};

TEST_F(GameManagerMapTest, StreamingFollowsATemporaryObjectUntilThePlayerStandsAtTheSafePlace) {
    EventSystem::RegisterEventListener(GameEvent::MapLoad_TrackGameObject,
                                       Keltra::Events::Listener::Of(this, &GameManagerMapTest::Track));
    ToMenu();
    raised.clear();
    LoadGame("Game");
    ASSERT_TRUE(RunUntil(GameEvent::LoadGameMap));
    // LoadGameMap asks for the map, and here only the test can answer it. These frames show that
    // the flow really waits and does not go on by itself.
    Frames(20);
    EXPECT_EQ(Count(GameEvent::PlayerSpawned), 0) << "nothing before the map is in";
    Engine::GameObject* temporary = GameManager::TemporaryTrackedGameObject();
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(temporary->name, "TempMapTrackedObject");
    // The first launch put the player on the starting cell (3, -2).
    EXPECT_EQ(temporary->transform()->position(), (Engine::Vector3{300, 2, -200}));
    // The object to follow is announced before the map is requested, so streaming knows which
    // place to load around.
    EXPECT_EQ(Only({"MapLoad_TrackGameObject", "ShowUiElement", "LoadGameMap"}),
              (Names{"MapLoad_TrackGameObject", "ShowUiElement", "LoadGameMap"}));

    EventSystem::CallEvent(GameEvent::GameMapLoaded);
    ASSERT_TRUE(RunUntil(GameEvent::GameLoadFinished));
    auto characters = Characters();
    ASSERT_EQ(characters.size(), 1u);
    EXPECT_EQ(characters[0]->transform()->position(), (Engine::Vector3{300, 2, -200})) << "not a spawn point";
    // Following passes from the temporary object to the character once the character is there.
    EXPECT_EQ(Tracked(), (Names{"TempMapTrackedObject", "TestCharacter"}));

    // Death: streaming goes back to the temporary object at the last cell while the death sequence runs.
    Player::SetLastLocationFragment({1, 1});
    EventSystem::CallEvent(GameEvent::PlayerDied);
    // The move happens inside the PlayerDied call, before a frame has run, and the same temporary
    // object is used again. Cell (1, 1) gives (100, 2, 100).
    EXPECT_EQ(temporary->transform()->position(), (Engine::Vector3{100, 2, 100}));
    // The first PlayerSpawned came with the load, so the respawn is the second.
    ASSERT_TRUE(RunUntil(GameEvent::PlayerSpawned, 2));
    EXPECT_EQ(Tracked(),
              (Names{"TempMapTrackedObject", "TestCharacter", "TempMapTrackedObject", "TestCharacter"}));
    // The listener is bound to this fixture and must be gone before the fixture is.
    EventSystem::UnRegisterEventListener(GameEvent::MapLoad_TrackGameObject,
                                         Keltra::Events::Listener::Of(this, &GameManagerMapTest::Track));
}

// ---- Death and respawn ----

TEST_F(GameManagerTest, DeathLeadsToANewCharacterAtASpawnPoint) {
    ToMenu();
    LoadGame("Game");
    ASSERT_TRUE(RunUntil(GameEvent::GameLoadFinished));
    // Waits out the unfade of the load, so the death sequence starts from a clear screen and has a
    // fade of its own.
    RunUntil(GameEvent::ScreenUnFaded);
    Engine::Handle<PlayerCharacter> first(Characters().at(0));
    raised.clear();

    EventSystem::CallEvent(GameEvent::PlayerDied);
    ASSERT_TRUE(RunUntil(GameEvent::PlayerSpawned));
    // RespawnPlayer is the turning point: before it the old character is released and the screen
    // goes dark, after it the new one is spawned and possessed.
    EXPECT_EQ(Only({"PlayerDied", "UnPossessControllable", "FadeScreen", "ScreenFaded", "RespawnPlayer",
                    "PossessControllable", "PossessedControllable", "UnFadeScreen", "PlayerSpawned"}),
              (Names{"PlayerDied", "UnPossessControllable", "FadeScreen", "ScreenFaded", "RespawnPlayer",
                     "PossessControllable", "PossessedControllable", "UnFadeScreen", "PlayerSpawned"}));
    // Lets a pending destruction take effect before the handle is checked.
    Frames(1);
    EXPECT_FALSE(first) << "the death sequence removed the old character";
    auto characters = Characters();
    ASSERT_EQ(characters.size(), 1u);
    EXPECT_EQ(PossessingManager::CurrentlyPossessed(), characters[0]);
    EXPECT_EQ(Player::currentCharacter.Get(), characters[0]);
    const Engine::Vector3 at = characters[0]->transform()->position();
    EXPECT_TRUE(at == (Engine::Vector3{0, 0, 10}) || at == (Engine::Vector3{10, 0, 0}));
}

}  // namespace
