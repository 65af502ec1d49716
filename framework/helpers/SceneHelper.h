#pragma once
#include <string>

#include "framework/events/EventArgs.h"

// Asks the game manager for a scene by raising "LoadGameScene", and refuses a second request of the same kind
// until the first one has finished ("GameSceneLoaded", or "MenuSceneLoaded" for the menu). A request the game
// manager refuses or fails to load ("GameSceneLoadFailed") is finished too, so the next one goes through.
// Main thread only.
class SceneHelper {
public:
    static Keltra::Events::EventArgs<std::string> loadSceneArgs;
    static bool isLoadingScene;
    static bool isLoadingMenu;

    static void LoadGameScene(const std::string& sceneName);
    static void LoadMenuScene();

    // Flags cleared and pending completion listeners removed (tests start each case from nothing).
    static void ResetForTesting();

private:
    static void ListenForFailure();
    static void OnGameSceneLoaded();
    static void OnMenuSceneLoaded();
    static void OnGameSceneLoadFailed(const Keltra::Events::EventArgs<>* args);
};
