/*
 * Loads the setup scene in the background and holds its activation until the progress threshold is
 * reached.
 */
#include "gameflow/game/PreloadSetupScene.h"

#include "engine/canvas/Image.h"
#include "engine/core/Scene.h"
#include "engine/data/ComponentRegistry.h"

TOLVARAN_COMPONENT(PreloadSetupScene, "PreloadSetupScene");

void PreloadSetupScene::Start() {
    StartRoutine(LoadSetup());
}

Engine::Routine PreloadSetupScene::LoadSetup() {
    std::shared_ptr<Engine::AsyncOperation> load = Engine::SceneManager::LoadSceneAsync(kSetupScene);
    if (!load) co_return;
    load->allowSceneActivation = false;
    while (load->progress < kActivationProgress) {
        // The threshold ends the loop before another fill, so the image stays just below 0.89.
        if (loadingImage) loadingImage->SetFillAmount(load->progress);
        co_await Engine::NextFrame();
    }
    load->allowSceneActivation = true;
}
