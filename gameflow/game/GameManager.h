#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"
#include "engine/math/Vector2Int.h"
#include "engine/math/Vector3.h"
#include "framework/events/EventArgs.h"

// The spine of a running game, from the "Setup" scene to the end of the process. It reads the first-launch
// flag and writes the configuration defaults, creates the menu and game UI managers once the menu is up,
// turns "LoadGameScene" into the fixed sequence fade, loading screen, scene load, map load, player spawn,
// unfade, and answers the player's death with a respawn. It drives everything else through the bus, the
// possessing manager and map streaming (through IMapStreaming). A scene singleton kept across scene changes:
// a second one destroys its own object before doing anything else. Main thread.
class GameManager : public Engine::Behaviour {
public:
    // Boolean file in the persistent root; present (false) once a launch has written the defaults.
    static constexpr const char* firstLaunchKey = "GameManager.FirstLaunch";
    static constexpr const char* kMoneyCurrency = "Money";
    static constexpr int kStartingMoney = 3000;
    // The UI element that shows map-loading progress.
    static constexpr const char* kLoadingProgressElement = "LoadingProgress";
    static constexpr const char* kTemporaryTrackedObjectName = "TempMapTrackedObject";

    // The player character template; it holds a PlayerCharacter on its root or a child.
    Engine::AssetRef playerCharacterPrefab;
    // Passed to Player::Init: whether the player's map cell is remembered.
    bool trackPlayerTilePosition = true;
    // Written as the player's last map cell on the first launch.
    Engine::Vector2Int playerStartingTile;
    Engine::AssetRef gameUiManagerPrefab;
    Engine::AssetRef menuManagerPrefab;

    static GameManager* Instance();
    static bool IsFirstLaunch();
    static bool IsMenuLoaded();
    static bool IsGameLoading();
    static bool IsGameLoaded();
    // A game scene is loaded, the player spawned, and the scene is `gameScene`.
    static bool IsGameSceneLoaded(const std::string& gameScene);
    // The game scene being loaded or loaded; "" in the menu.
    static std::string GetLoadedGameScene();
    // The object map streaming follows until the player exists, while a game scene with a map is loaded.
    static Engine::GameObject* TemporaryTrackedGameObject();

    // Where the next player character goes: with a streamed map the safe place of the player's last cell,
    // else one of the scene's player spawn points at random, else the origin.
    static Engine::Vector3 GetPlayerSpawnPoint();
    // Creates the player character at `position`, has it possessed and announces it ("PlayerSpawned").
    static void SpawnPlayer(Engine::Vector3 position);

    static void Reflect(Engine::Reflector<GameManager>& r) {
        r.Field("playerCharacterPrefab", &GameManager::playerCharacterPrefab)
            .Field("trackPlayerTilePosition", &GameManager::trackPlayerTilePosition)
            .Field("playerStartingTile", &GameManager::playerStartingTile)
            .Field("gameUiManagerPrefab", &GameManager::gameUiManagerPrefab)
            .Field("menuManagerPrefab", &GameManager::menuManagerPrefab);
    }
    const char* TypeName() const override { return "GameManager"; }
    void Awake() override;
    void Start() override;

    // Back to the state of a fresh process (tests).
    static void ResetForTesting();

private:
    void OnMenuSceneLoaded();
    void OnLoadGameScene(const Keltra::Events::EventArgs<>* args);
    void OnGameSceneLoaded();
    void OnGameMapLoaded();
    void OnPlayerDied();
    void OnRespawnPlayer();

    static Engine::Routine LoadGameSceneRoutine(std::string sceneName);
    void CreateUiManager(const Engine::AssetRef& prefab, const char* what);

    bool isInstance_ = false;
};
