/*
 * Logs which scene it stands in, then either stops the boot chain there or starts an asynchronous
 * load of the next scene.
 */
#include "app/BootPlaceholder.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/data/ComponentRegistry.h"

namespace Tolvaran {

TOLVARAN_COMPONENT(BootPlaceholder, "BootPlaceholder");

void BootPlaceholder::Start() {
    Engine::Scene* scene = gameObject()->scene();
    const std::string name = scene ? scene->name : "?";
    // Build indices start at 0, so any negative value, including the default -1, means no next
    // scene.
    if (nextBuildIndex < 0) {
        Engine::EngineLog::Info("Placeholder scene " + name + ": the boot chain ends here for now");
        return;
    }
    Engine::EngineLog::Info("Placeholder scene " + name + ": loading build index " +
                            std::to_string(nextBuildIndex));
    Engine::SceneManager::LoadSceneAsync(nextBuildIndex);
}

}  // namespace Tolvaran
