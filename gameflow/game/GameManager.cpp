/*
 * Runs the game flow as a chain of bus events around one process-wide State. Awake settles the
 * first-launch question, starts the services and subscribes; from then on handlers react to
 * events. A load request starts a routine that fades and loads the scene, GameSceneLoaded leads to
 * the map load, and GameMapLoaded leads to the spawn and the unfade. The one-time listeners for
 * those two steps are registered just before each step can be raised, so the order of registration
 * and raising matters throughout.
 */
#include "gameflow/game/GameManager.h"

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/StaticResets.h"
#include "engine/core/Transform.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Template.h"
#include "engine/math/Quaternion.h"
#include "framework/currencies/CurrencyManager.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/events/OtherGameEvents.h"
#include "framework/helpers/ScreenHelper.h"
#include "framework/logs/Log.h"
#include "framework/mainthreads/MainThreadQueue.h"
#include "framework/storage/FileStorage.h"
#include "gameflow/game/GameConfigManager.h"
#include "gameflow/game/IMapStreaming.h"
#include "gameflow/game/Player.h"
#include "gameflow/game/TimeScaleManager.h"
#include "gameflow/graphics/QualityManager.h"
#include "gameflow/player/PlayerCharacter.h"
#include "gameflow/sound/SoundManager.h"
#include "gameflow/spawning/PlayerSpawnPoint.h"

TOLVARAN_COMPONENT(GameManager, "GameManager");

using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Events::Listener;
using Keltra::Storage::Files::FileStorage;

namespace {

const Keltra::Logs::Log gameManagerLog("GameManager");

// Lives outside the component, so the static queries give their default answers even when no
// manager exists.
struct State {
    Engine::Handle<GameManager> instance;
    bool isFirstLaunch = false;
    bool isMenuLoaded = false;
    bool isGameLoading = false;
    bool isGameLoaded = false;
    std::string currentGameSceneName;
    Engine::Handle<Engine::GameObject> temporaryTrackedGameObject;
};

// Constructed on first use, so it does not depend on the initialization order of other static
// objects.
State& S() {
    static State state;
    return state;
}

// Callers must check IMapStreaming::IsMapPresent first: the registered pointer is used here
// without a null test.
Engine::Vector3 SafeSpawnOfLastCell() {
    return IMapStreaming::Registered()->GetSafeSpawnPositionOnFragment(Player::LastLocationFragment());
}

}  // namespace

GameManager* GameManager::Instance() {
    return S().instance.Get();
}
bool GameManager::IsFirstLaunch() {
    return S().isFirstLaunch;
}
bool GameManager::IsMenuLoaded() {
    return S().isMenuLoaded;
}
bool GameManager::IsGameLoading() {
    return S().isGameLoading;
}
bool GameManager::IsGameLoaded() {
    return S().isGameLoaded;
}

// The name alone is not enough, because it is already set while the scene is still loading.
bool GameManager::IsGameSceneLoaded(const std::string& gameScene) {
    return S().isGameLoaded && S().currentGameSceneName == gameScene;
}

std::string GameManager::GetLoadedGameScene() {
    return S().currentGameSceneName;
}

Engine::GameObject* GameManager::TemporaryTrackedGameObject() {
    return S().temporaryTrackedGameObject.Get();
}

void GameManager::Awake() {
    State& s = S();
    // Returning here leaves isInstance_ false, so Start does nothing on the rejected duplicate and
    // none of its handlers are registered.
    if (GameManager* other = s.instance.Get(); other && other != this) {
        Engine::Object::Destroy(gameObject());
        return;
    }
    s.instance = this;
    isInstance_ = true;
    Engine::Object::DontDestroyOnLoad(gameObject());

    // Only a missing flag is a first launch: a damaged one must not put the one-time defaults over the
    // player's settings. It is set aside and written again below as not-first.
    std::error_code ec;
    if (!std::filesystem::exists(FileStorage::GetTargetPath(firstLaunchKey), ec)) {
        s.isFirstLaunch = true;
        Player::OverrideLastLocationFragment(playerStartingTile);
    } else {
        std::vector<uint8_t> bytes;
        // A valid flag is exactly one byte, 0 or 1: {0} means a later launch and {1} means the
        // defaults are still due, while {7} or two bytes count as damaged.
        if (FileStorage::ReadBytes(firstLaunchKey, bytes) && bytes.size() == 1 && bytes[0] <= 1) {
            s.isFirstLaunch = bytes[0] != 0;
        } else {
            FileStorage::SetAsideDamaged(firstLaunchKey, "not a one-byte flag");
            s.isFirstLaunch = false;
        }
    }

    // The defaults are saved (and waited for) before the flag says they were: a launch cut short in
    // between writes them again next time instead of never.
    GameConfigManager::Init();
    // Only the file changes here; isFirstLaunch in State keeps its value, so IsFirstLaunch answers
    // the same for the rest of the process.
    FileStorage::SaveBool(firstLaunchKey, false);
    TimeScaleManager::Init();
    Keltra::Sound::SoundManager::Init();
    Keltra::Graphics::QualityManager::Init();

    EventSystem::RegisterEventListener(GameEvent::MenuSceneLoaded,
                                       Listener::Of(this, &GameManager::OnMenuSceneLoaded));
    EventSystem::RegisterEventListener(GameEvent::LoadGameScene,
                                       Listener::Of(this, &GameManager::OnLoadGameScene));
    EventSystem::RegisterEventListener(GameEvent::PlayerDied, Listener::Of(this, &GameManager::OnPlayerDied));
    EventSystem::RegisterEventListener(GameEvent::RespawnPlayer,
                                       Listener::Of(this, &GameManager::OnRespawnPlayer));
}

void GameManager::Start() {
    if (!isInstance_) return;
    Keltra::Currencies::CurrencyManager::RegisterCurrency(kMoneyCurrency, kStartingMoney);
    Player::Init(trackPlayerTilePosition);
}

// The new object goes under this manager's transform, which is kept across scene loads, so the UI
// manager persists with it. A missing template is logged and the menu flow carries on.
void GameManager::CreateUiManager(const Engine::AssetRef& prefab, const char* what) {
    auto manager = prefab.empty() ? nullptr : Engine::Templates::Get(prefab.key);
    if (!manager) {
        gameManagerLog.Error(std::string("no ") + what + " template '" + prefab.key + "'",
                             "OnMenuSceneLoaded");
        return;
    }
    Engine::Instantiate(*manager, transform());
}

void GameManager::OnMenuSceneLoaded() {
    State& s = S();
    // isMenuLoaded is not cleared when a game scene loads, so returning to the menu reuses the UI
    // managers instead of creating a second pair. They are created before ShowMenu is raised, so
    // that they can already be there to answer it.
    if (!s.isMenuLoaded) {
        CreateUiManager(menuManagerPrefab, "menu manager");
        CreateUiManager(gameUiManagerPrefab, "game UI manager");
    }
    s.isGameLoaded = false;
    s.isMenuLoaded = true;
    s.currentGameSceneName.clear();
    EventSystem::CallEvent(GameEvent::ShowMenu);
    EventSystem::CallEvent(GameEvent::HideLoadingScreen);
    ScreenHelper::UnFade();
}

void GameManager::OnLoadGameScene(const Keltra::Events::EventArgs<>* args) {
    auto* request = Keltra::Events::ArgsAs<EventArgs<std::string>>(args);
    // A request that does not carry a string payload is ignored.
    if (!request) return;
    State& s = S();
    // A request during a running load is dropped, not queued, and raises no failure event.
    if (s.isGameLoading) return;
    // Refused before the fade: an unknown name would leave the screen black and every later load refused.
    if (Engine::SceneManager::GetBuildIndexByName(request->value) < 0) {
        gameManagerLog.Error("scene '" + request->value + "' is not in the build list", "OnLoadGameScene");
        EventSystem::CallEvent(OtherGameEvents::GameSceneLoadFailed, EventArgs<std::string>(request->value));
        return;
    }
    // Set before the routine starts, so a second request arriving during the fade is already
    // refused.
    s.isGameLoading = true;
    // On the queue's persistent host: the routine outlives the scene it replaces.
    Keltra::MainThreads::MainThreadQueue::Instance()->StartRoutine(LoadGameSceneRoutine(request->value));
}

// Takes the name by value: the coroutine suspends, and a reference into the event's arguments
// could dangle by the time it resumes.
Engine::Routine GameManager::LoadGameSceneRoutine(std::string sceneName) {
    ScreenHelper::Fade();
    // The loading screen and the scene switch wait for a fully faded screen, so the change is
    // hidden from the player.
    co_await Engine::WaitUntil([] { return ScreenHelper::IsFaded(); });
    EventSystem::CallEvent(GameEvent::ShowLoadingScreen);
    // The instance is looked up again after the wait, since it may have gone meanwhile. Listening
    // begins before the load so that GameSceneLoaded cannot be missed.
    if (GameManager* manager = Instance())
        EventSystem::RegisterEventListenerOneTime(GameEvent::GameSceneLoaded,
                                                  Listener::Of(manager, &GameManager::OnGameSceneLoaded));
    State& s = S();
    s.currentGameSceneName = sceneName;
    auto load = Engine::SceneManager::LoadSceneAsync(sceneName);
    if (!load) {
        // The build list changed under the request: give the screen back and let the next request through.
        s.isGameLoading = false;
        s.currentGameSceneName.clear();
        // The one-time listener has not fired; left registered, it would carry over into the next
        // load request.
        if (GameManager* manager = Instance())
            EventSystem::UnRegisterEventListener(GameEvent::GameSceneLoaded,
                                                 Listener::Of(manager, &GameManager::OnGameSceneLoaded));
        EventSystem::CallEvent(GameEvent::HideLoadingScreen);
        ScreenHelper::UnFade();
        EventSystem::CallEvent(OtherGameEvents::GameSceneLoadFailed, EventArgs<std::string>(sceneName));
        co_return;
    }
    co_await load;
    // This ends only the scene load. isGameLoaded is set separately by OnGameMapLoaded, so the two
    // flags need not switch together.
    s.isGameLoading = false;
}

void GameManager::OnGameSceneLoaded() {
    // Must come first: without a map this very method raises GameMapLoaded a few lines down.
    EventSystem::RegisterEventListenerOneTime(GameEvent::GameMapLoaded,
                                              Listener::Of(this, &GameManager::OnGameMapLoaded));
    if (!IMapStreaming::IsMapPresent()) {
        EventSystem::CallEvent(GameEvent::GameMapLoaded);
        return;
    }
    // No player exists yet, so a placeholder object gives map streaming a position to load around.
    // It is moved to the spawn place before it is announced, so streaming does not begin at the
    // object's default position.
    Engine::GameObject* tracked = Engine::GameObject::Create(kTemporaryTrackedObjectName);
    S().temporaryTrackedGameObject = tracked;
    tracked->transform()->SetPosition(SafeSpawnOfLastCell());
    EventSystem::CallEvent(GameEvent::MapLoad_TrackGameObject, TrackedGameObjectEventArgs(tracked));
    EventSystem::CallEvent(OtherGameEvents::ShowUiElement, EventArgs<std::string>(kLoadingProgressElement));
    EventSystem::CallEvent(GameEvent::LoadGameMap);
}

void GameManager::OnGameMapLoaded() {
    EventSystem::CallEvent(OtherGameEvents::HideUiElement, EventArgs<std::string>(kLoadingProgressElement));
    // Set before the spawn, so listeners of PlayerSpawned already see the game as loaded.
    S().isGameLoaded = true;
    SpawnPlayer(GetPlayerSpawnPoint());
    EventSystem::CallEvent(GameEvent::HideLoadingScreen);
    ScreenHelper::UnFade();
    EventSystem::CallEvent(GameEvent::GameLoadFinished);
}

Engine::Vector3 GameManager::GetPlayerSpawnPoint() {
    if (IMapStreaming::IsMapPresent()) return SafeSpawnOfLastCell();
    const auto& points = Keltra::Spawning::PlayerSpawnPoint::GetAvailableSpawnPoints();
    // The empty check comes first because an empty list has no index to draw.
    if (!points.empty()) return points[Engine::Random::Range(0, static_cast<int>(points.size()))];
    return Engine::Vector3::zero();
}

void GameManager::SpawnPlayer(Engine::Vector3 position) {
    GameManager* manager = Instance();
    if (!manager) {
        gameManagerLog.Error("no game manager to spawn the player", "SpawnPlayer");
        return;
    }
    const Engine::AssetRef& prefab = manager->playerCharacterPrefab;
    auto characterTemplate = prefab.empty() ? nullptr : Engine::Templates::Get(prefab.key);
    if (!characterTemplate) {
        gameManagerLog.Error("no player character template '" + prefab.key + "'", "SpawnPlayer");
        return;
    }
    Engine::GameObject* spawned =
        Engine::Instantiate(*characterTemplate, position, Engine::Quaternion::identity());
    // The character may sit on a child, so `spawned` stays the whole object, used for tracking and
    // cleanup, while `character` is what gets possessed and announced.
    PlayerCharacter* character = spawned ? spawned->GetComponentInChildren<PlayerCharacter>(true) : nullptr;
    if (!character) {
        gameManagerLog.Error("template '" + prefab.key + "' holds no PlayerCharacter", "SpawnPlayer");
        // Without a PlayerCharacter the instance cannot be possessed, so it is removed instead of
        // being left in the scene.
        if (spawned) Engine::Object::Destroy(spawned);
        return;
    }
    // Possession is requested before PlayerSpawned is raised, so listeners of the latter come
    // after the handover request.
    EventSystem::CallEvent(GameEvent::PossessControllable,
                           PossessControllableEventArgs(character, false, true));
    // Streaming moves from the temporary object to the player. The temporary one is not destroyed
    // here; OnPlayerDied uses it again.
    if (IMapStreaming::IsMapPresent())
        EventSystem::CallEvent(GameEvent::MapLoad_TrackGameObject, TrackedGameObjectEventArgs(spawned));
    EventSystem::CallEvent(GameEvent::PlayerSpawned, EventArgs<PlayerCharacter*>(character));
}

// Creates no character itself: it points map streaming at the spawn place, so the cells there can
// load before RespawnPlayer brings the new one. Without a map there is nothing to prepare.
void GameManager::OnPlayerDied() {
    if (!IMapStreaming::IsMapPresent()) return;
    State& s = S();
    Engine::GameObject* tracked = s.temporaryTrackedGameObject.Get();
    // The handle is empty if no temporary object was made or the earlier one is gone, for example
    // with its scene, so a new one is created on demand.
    if (!tracked) {
        tracked = Engine::GameObject::Create(kTemporaryTrackedObjectName);
        s.temporaryTrackedGameObject = tracked;
    }
    tracked->transform()->SetPosition(SafeSpawnOfLastCell());
    EventSystem::CallEvent(GameEvent::MapLoad_TrackGameObject, TrackedGameObjectEventArgs(tracked));
}

void GameManager::OnRespawnPlayer() {
    SpawnPlayer(GetPlayerSpawnPoint());
}

void GameManager::ResetForTesting() {
    // Replaces only the shared state; objects already created and listeners already registered are
    // not touched.
    S() = State{};
}
TOLVARAN_STATIC_RESET(&GameManager::ResetForTesting);
