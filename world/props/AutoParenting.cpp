/*
 * Walks the active root objects of a scene and hangs each under a collider's transform found by a
 * downward ray, or by an upward one when the first finds nothing. A component in the scene can
 * supply the ray length and the hit buffer; otherwise a default length and a local buffer serve.
 * The console command enters through the same path and logs the count.
 */
#include "world/props/AutoParenting.h"

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"

namespace Keltra::Props {

TOLVARAN_COMPONENT(AutoParenting, "AutoParenting");

namespace {
const Logs::Log kLog("AutoParenting");
}

Engine::Transform* AutoParenting::FindParent(Engine::GameObject* object, const Engine::Vector3& direction,
                                             float maxDistance, Engine::RaycastHit* hits) {
    Engine::Transform* self = object->transform();
    // The object's own colliders take up slots too, so at most kHitBufferSize hits, its own
    // included, are looked at. Trigger colliders are left out.
    const int count =
        Engine::Physics::RaycastNonAlloc(self->position(), direction, hits, kHitBufferSize, maxDistance,
                                         Engine::Physics::AllLayers, Engine::QueryTriggerInteraction::Ignore);
    for (int i = 0; i < count; ++i) {
        if (!hits[i].collider) break;
        Engine::Transform* candidate = hits[i].collider->transform();
        // Its own colliders, and those of its children, are part of the object itself.
        if (candidate == self || candidate->IsChildOf(self)) continue;
        // Skipping the object's own hierarchy also prevents cycles: once a crate sits under a
        // table, the table's upward ray cannot choose the crate.
        return candidate;
    }
    return nullptr;
}

int AutoParenting::Run(Engine::Scene& scene, float maxDistance, Engine::RaycastHit* hits) {
    // A copy: parenting takes objects off the root list while it is walked.
    const std::vector<Engine::GameObject*> roots = scene.GetRootGameObjects();
    // Handles let the loop pass over an object that has gone by the time its turn comes.
    std::vector<Engine::Handle<Engine::GameObject>> loose(roots.begin(), roots.end());
    int parented = 0;
    for (const auto& handle : loose) {
        Engine::GameObject* object = handle.Get();
        if (!object || object->transform()->parent() || !object->activeInHierarchy()) continue;
        Engine::Transform* parent = FindParent(object, Engine::Vector3::down(), maxDistance, hits);
        if (!parent) parent = FindParent(object, Engine::Vector3::up(), maxDistance, hits);
        if (!parent) continue;
        object->transform()->SetParent(parent, true);
        ++parented;
    }
    return parented;
}

int AutoParenting::ParentObjects(Engine::Scene& scene) {
    return Run(scene, maxDistance, hits_.data());
}

int AutoParenting::ParentObjectsIn(Engine::Scene& scene) {
    // The first root with this component in its hierarchy decides the distance for the whole
    // scene, and later ones are not consulted.
    for (Engine::GameObject* root : scene.GetRootGameObjects())
        if (auto* tool = root->GetComponentInChildren<AutoParenting>(true)) return tool->ParentObjects(scene);
    std::array<Engine::RaycastHit, kHitBufferSize> hits{};
    return Run(scene, kDefaultMaxDistance, hits.data());
}

void AutoParenting::RegisterCommand() {
    Commands::CommandConsole::RegisterCommand(
        "props.autoparent",
        [](const std::vector<std::string>&) {
            Engine::Scene* scene = Engine::SceneManager::GetActiveScene();
            if (!scene) return;
            const int parented = ParentObjectsIn(*scene);
            kLog.Info("props.autoparent: " + std::to_string(parented) + " objects parented");
        },
        "props.autoparent");
}

}  // namespace Keltra::Props
