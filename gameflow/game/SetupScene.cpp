/*
 * Waits a fixed delay, then loads the menu scene and copies its progress to an image every frame.
 */
#include "gameflow/game/SetupScene.h"

#include "engine/canvas/Image.h"
#include "engine/core/Scene.h"
#include "engine/data/ComponentRegistry.h"

TOLVARAN_COMPONENT(SetupScene, "SetupScene");

void SetupScene::Start() {
    StartRoutine(LoadMenu());
}

Engine::Routine SetupScene::LoadMenu() {
    co_await Engine::WaitForSeconds(kMenuDelaySeconds);
    std::shared_ptr<Engine::AsyncOperation> load = Engine::SceneManager::LoadSceneAsync(kMenuScene);
    if (!load) co_return;
    while (load->progress < 1.0f) {
        // The image is tested each frame because its handle may be empty.
        if (loadingImage) loadingImage->SetFillAmount(load->progress);
        co_await Engine::NextFrame();
    }
}
