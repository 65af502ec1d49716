/*
 * Runs the game flow in a live engine over a temporary data folder, with scenes and templates
 * given as JSON text in the code. SetUp points storage, preferences, templates and the build list
 * at this data and starts recording the names of raised events. Tests then boot with Launch or
 * ToMenu, send scene requests as events and advance frames until an awaited name turns up in that
 * record. The fader closes the loop: it answers a fade request a few frames later with the event
 * the waiting flow needs to go on. Saves have to be finished before storage is pointed elsewhere
 * or the runtime is replaced.
 */
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/data/Template.h"
#include "engine/render/Camera.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/Storage.h"
#include "framework/currencies/CurrencyManager.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/globalconfig/GlobalConfig.h"
#include "framework/helpers/SceneHelper.h"
#include "framework/helpers/ScreenHelper.h"
#include "framework/storage/FileStorage.h"
#include "gameflow/game/GameManager.h"
#include "gameflow/game/IControllable.h"
#include "gameflow/game/IMapStreaming.h"
#include "gameflow/game/Player.h"
#include "gameflow/game/PossessingManager.h"
#include "gameflow/game/TimeScaleManager.h"
#include "gameflow/input/InputSystem.h"
#include "gameflow/player/PlayerCharacter.h"
#include "gameflow/spawning/PlayerSpawnPoint.h"
#include "tests/support/TestRuntime.h"

namespace GameFlowTest {

// Answers the fade requests as the real fader does, a few frames later.
class TestFader : public Engine::Behaviour {
public:
    // Above zero, so a request and its answer are frames apart and tests can look at the state in
    // between.
    static constexpr int kFrames = 3;
    const char* TypeName() const override { return "TestFader"; }
    // The component sits on the TestMenu template, so it answers fades only from the moment that
    // template has been created.
    void Awake() override {
        using Keltra::Events::Listener;
        Keltra::Events::EventSystem::RegisterEventListener(GameEvent::FadeScreen,
                                                           Listener::Of(this, &TestFader::OnFade));
        Keltra::Events::EventSystem::RegisterEventListener(GameEvent::UnFadeScreen,
                                                           Listener::Of(this, &TestFader::OnUnFade));
    }
    void OnFade() { StartRoutine(Answer(GameEvent::ScreenFaded)); }
    void OnUnFade() { StartRoutine(Answer(GameEvent::ScreenUnFaded)); }
    // Waits out the frames, then raises the given event. The coroutine keeps only the pointer
    // across the waits, so the text must outlive it; both callers pass GameEvent constants.
    Engine::Routine Answer(const char* name) {
        for (int i = 0; i < kFrames; ++i) co_await Engine::NextFrame();
        Keltra::Events::EventSystem::CallEvent(name);
    }
};

// Map streaming as the flow sees it: present or not, with a fixed safe place per cell.
class FakeMapStreaming : public IMapStreaming {
public:
    // Starts as true, so registering the fake is enough to turn the streaming path on.
    bool present = true;
    // The cells a safe place was asked for, in call order and with repeats.
    std::vector<Engine::Vector2Int> asked;
    bool IsPresent() override { return present; }
    // Scales the cell by 100 on x and z at a fixed height of 2, so different cells give different
    // places: cell (3, -2) gives (300, 2, -200).
    Engine::Vector3 GetSafeSpawnPositionOnFragment(Engine::Vector2Int fragment) override {
        asked.push_back(fragment);
        return {fragment.x * 100.0f, 2.0f, fragment.y * 100.0f};
    }
};

// A fresh process's game flow over a temporary data folder: the start-up hooks the game manager relies on,
// then the "Setup" scene (game manager, input system, possessing manager), "Menu" and two game scenes, all
// from data as in the game, and the player character and UI manager templates of the tests.
class GameFlowTest : public TestSupport::RuntimeTest {
protected:
    // The two child objects come with the manager, so one scene load brings up all three. The
    // prefab names are template keys that TestTemplate resolves, and the starting tile is the cell
    // a first launch stores for the player.
    static constexpr const char* kSetup = R"({"objects": [
        {"name": "GameManager", "components": [
            {"type": "GameManager", "playerCharacterPrefab": "TestCharacter", "playerStartingTile": [3, -2],
             "gameUiManagerPrefab": "TestGameUi", "menuManagerPrefab": "TestMenu"}],
         "children": [
            {"name": "InputSystem", "components": [{"type": "InputSystem"}]},
            {"name": "PossessingManager", "components": [{"type": "PossessingManager"}]}]}]})";
    // The event is how the scene tells the flow that it is up.
    static constexpr const char* kMenu = R"({"objects": [
        {"name": "SceneEvents", "components": [{"type": "StartEventCaller", "eventName": "MenuSceneLoaded"}]}]})";
    // The two spawn points lie at different places, so a test can tell from a character's position
    // which one was used.
    static constexpr const char* kGame = R"({"objects": [
        {"name": "North", "position": [0, 0, 10], "components": [{"type": "PlayerSpawnPoint"}]},
        {"name": "East", "position": [10, 0, 0], "components": [{"type": "PlayerSpawnPoint"}]},
        {"name": "SceneEvents", "components": [
            {"type": "StartEventCaller", "eventName": "GameSceneLoaded", "stringParameter": "Game"}]}]})";
    // Has no spawn points, and its event carries no scene name, unlike the one in kGame.
    static constexpr const char* kBareGame = R"({"objects": [
        {"name": "SceneEvents", "components": [{"type": "StartEventCaller", "eventName": "GameSceneLoaded"}]}]})";

    // The storage root must point at the temporary folder before the preferences are reopened, or
    // they would be read from the previous root.
    void SetUp() override {
        RuntimeTest::SetUp();
        Engine::Storage::SetPersistentRoot(dir.path());
        // The preference file of the temporary folder, so a relaunch reads what the last run saved.
        Engine::Preferences::Reopen();
        Engine::Templates::SetResolver([](const std::string& key) { return TestTemplate(key); });
        SetBuildList();
        // The observer receives a string_view, so the name is copied into the list to stay valid
        // after the raise.
        observer = Keltra::Events::EventSystem::AddRaiseObserver(
            [this](std::string_view name) { raised.emplace_back(name); });
    }
    // The observer goes first because it captures this fixture. The saves are waited for while the
    // root still points at the temporary folder, so no late write ends up under the default roots.
    void TearDown() override {
        Keltra::Events::EventSystem::RemoveRaiseObserver(observer);
        Keltra::Currencies::CurrencyManager::WaitForSave();
        Keltra::GlobalConfigs::GlobalConfig::WaitForSave();
        RuntimeTest::TearDown();
        Engine::Templates::SetResolver({});
        Engine::Preferences::Reopen();
        Engine::Storage::ResetRoots();
        // Reopened once more after the root change, so the next test does not go on with the store
        // of this folder.
        Engine::Preferences::Reopen();
    }

    // Parses the text anew on each call, so a caller cannot alter what a later lookup gets. An
    // unknown key gives null, which the test with the template 'Nobody' relies on.
    static std::shared_ptr<Engine::Template> TestTemplate(const std::string& key) {
        static const std::map<std::string, std::string> templates = {
            // The player character with nothing but its camera.
            {"TestCharacter", R"({"name": "TestCharacter",
                "components": [{"type": "PlayerCharacter", "characterCamera": "TestCharacter/Camera"}],
                "children": [{"name": "Camera", "active": false,
                              "components": [{"type": "Camera"}, {"type": "AudioListener", "enabled": false}]}]})"},
            {"TestMenu", R"({"name": "TestMenu", "components": [{"type": "TestFader"}]})"},
            {"TestGameUi", R"({"name": "TestGameUi"})"},
        };
        auto it = templates.find(key);
        return it == templates.end() ? nullptr
                                     : Engine::Template::FromJson(Engine::Json::parse(it->second), key);
    }

    // Ties each scene name to a loader that parses its JSON when the scene is loaded, so every
    // load starts from fresh content. Relaunch calls this again for the new runtime.
    static void SetBuildList() {
        // The loader captures a bare pointer, which is fine for the static constants passed below
        // but would dangle for a temporary string.
        const auto scene = [](const char* json) {
            return [json](Engine::Scene& s) { Engine::LoadSceneContent(Engine::Json::parse(json), s); };
        };
        Engine::SceneManager::SetBuildList({{"Setup", "", scene(kSetup)},
                                            {"Menu", "", scene(kMenu)},
                                            {"Game", "", scene(kGame)},
                                            {"BareGame", "", scene(kBareGame)}});
    }

    // The start-up hooks the game manager needs, then "Setup".
    void Launch() {
        // The stores come before the scene, because the game manager already writes settings and
        // money while it sets itself up.
        Keltra::Storage::Files::FileStorage::Init();
        Keltra::GlobalConfigs::GlobalConfig::Init();
        Keltra::Currencies::CurrencyManager::Init();
        Engine::SceneManager::LoadScene("Setup");
        // Gives the load and the start-up of the loaded objects time to run before the caller
        // looks at them.
        Frames(3);
    }
    // A new process on the same data folder.
    void Relaunch() {
        // Whatever is still being saved has to reach the disk before the runtime goes, as the next
        // run knows only what is in the files.
        Keltra::Currencies::CurrencyManager::WaitForSave();
        Keltra::GlobalConfigs::GlobalConfig::WaitForSave();
        Engine::Preferences::Save();
        // The old runtime is gone before the new one is built, so the two never exist side by
        // side.
        runtime.reset();
        Engine::Preferences::Reopen();
        runtime = std::make_unique<Engine::Runtime>(Options());
        SetBuildList();
        // Cleared before the launch, so counts cover the new run alone but include its start-up
        // events.
        raised.clear();
        Launch();
    }
    // Boots to the menu with its managers in place.
    void ToMenu() {
        Launch();
        // Loaded directly and not by a LoadGameScene request, since the fader that would answer
        // the fade arrives with the menu's managers.
        Engine::SceneManager::LoadScene("Menu");
        Frames(3);
    }
    // The request is handled inside this call, so tests can check its first effects before a frame
    // has run.
    void LoadGame(const std::string& scene) {
        Keltra::Events::EventSystem::CallEvent(GameEvent::LoadGameScene,
                                               Keltra::Events::EventArgs<std::string>(scene));
    }
    // Runs frames until `name` has been raised `times` times; false after `limit` frames.
    bool RunUntil(const std::string& name, int times = 1, int limit = 300) {
        // The count is tested before each frame, so an event already recorded costs none. It
        // covers everything since the list was last cleared: after ToMenu MenuSceneLoaded stands
        // at 1, so waiting for the next one takes a `times` of 2.
        for (int i = 0; i < limit && Count(name) < times; ++i) Frames(1);
        return Count(name) >= times;
    }
    int Count(const std::string& name) const {
        return static_cast<int>(std::count(raised.begin(), raised.end(), name));
    }
    // The recorded names that are among `names`, in order.
    std::vector<std::string> Only(std::initializer_list<const char*> names) const {
        // Repeats are kept and the order of `names` has no effect: with A, X, B, A recorded and B,
        // A asked for, the result is A, B, A.
        std::vector<std::string> out;
        for (const std::string& r : raised)
            if (std::find_if(names.begin(), names.end(), [&](const char* n) { return r == n; }) !=
                names.end())
                out.push_back(r);
        return out;
    }
    // Looks only at the root objects of the active scene. A character marked for destruction is
    // left out, since after a death the old object can still be there when the new one has
    // spawned. Without an active scene the list is empty.
    static std::vector<PlayerCharacter*> Characters() {
        std::vector<PlayerCharacter*> out;
        if (Engine::Scene* s = Engine::SceneManager::GetActiveScene())
            for (Engine::GameObject* root : s->GetRootGameObjects())
                if (auto* c = root->GetComponent<PlayerCharacter>(); c && !root->IsDestroyPending())
                    out.push_back(c);
        return out;
    }

    // A member of the fixture, so it is still there in TearDown, when the last saves are written.
    TestSupport::TempDir dir;
    // Tests clear this to leave the events of their preparation out of later counts and
    // comparisons.
    std::vector<std::string> raised;
    int observer = 0;
};

}  // namespace GameFlowTest
