#pragma once
#include <array>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/physics/RaycastHit.h"

namespace Engine {
class Scene;
}

namespace Keltra::Props {

// A level-building tool: puts every loose object of a scene (active, at the root) under what it stands on
// (a ray straight down of `maxDistance`), or failing that under what hangs over it (straight up), so a table
// and the crate on it move, stream and get destroyed together. Never under the object itself or anything in
// its own hierarchy. Run by hand: the development console's `props.autoparent` runs it on the active scene.
class AutoParenting : public Engine::Behaviour {
public:
    static constexpr int kHitBufferSize = 10;
    static constexpr float kDefaultMaxDistance = 2.0f;

    float maxDistance = kDefaultMaxDistance;

    const char* TypeName() const override { return "AutoParenting"; }
    static void Reflect(Engine::Reflector<AutoParenting>& r) {
        r.Field("maxDistance", &AutoParenting::maxDistance);
    }

    // How many objects got a parent.
    int ParentObjects(Engine::Scene& scene);
    // The same with the scene's own AutoParenting if it has one, else the default distance.
    static int ParentObjectsIn(Engine::Scene& scene);

    // Development builds: registers `props.autoparent`.
    static void RegisterCommand();

private:
    static int Run(Engine::Scene& scene, float maxDistance, Engine::RaycastHit* hits);
    static Engine::Transform* FindParent(Engine::GameObject* object, const Engine::Vector3& direction,
                                         float maxDistance, Engine::RaycastHit* hits);

    std::array<Engine::RaycastHit, kHitBufferSize> hits_{};
};

}  // namespace Keltra::Props
