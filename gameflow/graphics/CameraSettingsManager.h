#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "framework/events/EventArgs.h"

namespace Keltra::Graphics {

// How far away objects of one render layer are still drawn.
struct LayerCullingDistance {
    std::string layerName;
    float cullingDistance = 0.0f;

    static void Reflect(Engine::Reflector<LayerCullingDistance>& r) {
        r.Field("layerName", &LayerCullingDistance::layerName);
        r.Field("cullingDistance", &LayerCullingDistance::cullingDistance);
    }
};

// Gives the camera of whatever the player possesses the scene's per-layer view distances, and the culling
// mask of the first possessed camera, so the car and helicopter cameras show what the character's camera did.
class CameraSettingsManager : public Engine::Behaviour {
public:
    std::vector<LayerCullingDistance> layersWithCullDistances;
    std::array<float, 32> layerCullDistances{};
    int cullingMask = -1;
    bool cullingMaskSet = false;

    static void Reflect(Engine::Reflector<CameraSettingsManager>& r) {
        r.Field("layersWithCullDistances", &CameraSettingsManager::layersWithCullDistances);
    }
    const char* TypeName() const override { return "CameraSettingsManager"; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void BuildDistances();
    void OnPossessedControllable(const Events::EventArgs<>* args);

    bool distancesBuilt_ = false;
};

}  // namespace Keltra::Graphics
