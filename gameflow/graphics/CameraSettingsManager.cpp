/*
 * Turns the list of layer names and distances into a table indexed by layer number, then copies
 * that table and one shared culling mask onto the camera of each newly possessed controllable. The
 * table is built in Start, or earlier if a possession comes first.
 */
#include "gameflow/graphics/CameraSettingsManager.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/Camera.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/Listener.h"
#include "gameflow/game/IControllable.h"

namespace Keltra::Graphics {

TOLVARAN_COMPONENT(CameraSettingsManager, "CameraSettingsManager");

using Events::EventSystem;
using Events::Listener;

void CameraSettingsManager::Awake() {
    EventSystem::RegisterEventListener(GameEvent::PossessedControllable,
                                       Listener::Of(this, &CameraSettingsManager::OnPossessedControllable));
}

void CameraSettingsManager::Start() {
    BuildDistances();
}

void CameraSettingsManager::BuildDistances() {
    distancesBuilt_ = true;
    // Start builds again even after an early possession, so the table restarts from zero. If two
    // entries name the same layer, the later one wins.
    layerCullDistances.fill(0.0f);
    for (const auto& entry : layersWithCullDistances) {
        int layer = Engine::LayerMask::NameToLayer(entry.layerName);
        // An index outside 0 to 31 has no slot in the table, so its entry is skipped.
        if (layer < 0 || layer >= static_cast<int>(layerCullDistances.size())) continue;
        layerCullDistances[layer] = entry.cullingDistance;
    }
}

void CameraSettingsManager::OnDestroy() {
    EventSystem::UnRegisterEventListener(GameEvent::PossessedControllable,
                                         Listener::Of(this, &CameraSettingsManager::OnPossessedControllable));
}

void CameraSettingsManager::OnPossessedControllable(const Events::EventArgs<>* args) {
    auto* record = Events::ArgsAs<Events::EventArgs<IControllable*>>(args);
    if (!record || !record->value) return;
    Engine::Camera* camera = record->value->GetCamera();
    if (!camera) return;
    // A possession raised from another object's Start can come before ours.
    if (!distancesBuilt_) BuildDistances();
    // Captured before the assignment below, so the first camera keeps its own mask and later ones
    // receive it.
    if (!cullingMaskSet) {
        cullingMask = camera->cullingMask;
        cullingMaskSet = true;
    }
    camera->layerCullDistances = layerCullDistances;
    camera->cullingMask = cullingMask;
}

}  // namespace Keltra::Graphics
