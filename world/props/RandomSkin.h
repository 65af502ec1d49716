#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace Keltra::Props {

// Dresses a copy of a shared template differently: on its first frame the renderer gets one of `materials`,
// chosen uniformly on the engine's generator.
class RandomSkin : public Engine::Behaviour {
public:
    Engine::Handle<Engine::MeshRenderer> meshRenderer;
    std::vector<Engine::Material> materials;

    const char* TypeName() const override { return "RandomSkin"; }
    static void Reflect(Engine::Reflector<RandomSkin>& r) {
        r.Field("meshRenderer", &RandomSkin::meshRenderer).Field("materials", &RandomSkin::materials);
    }

    void Start() override;
};

}  // namespace Keltra::Props
