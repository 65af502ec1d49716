#include "app/GameSetup.h"

#include "engine/core/Scene.h"
#include "engine/data/Template.h"

namespace Tolvaran {

void GameSetup::Boot() {
    Engine::InstallSceneLoader();
    Engine::SceneManager::SetBuildList({
        {"Start", "scenes/Start.json", {}},
    });
    Engine::SceneManager::LoadScene(0);
}

}  // namespace Tolvaran
