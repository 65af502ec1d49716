#include "framework/helpers/GameLayers.h"

#include "engine/physics/LayerMask.h"

namespace Keltra::Helpers {

namespace {
struct LayerRow {
    int layer;
    const char* name;
};

// Scenery that cars and walkers stand on, and every collider of a vehicle.
constexpr LayerRow kLayers[] = {
    {GameLayers::Ground, "Ground"},
    {GameLayers::Vehicle, "Vehicle"},
    // The city's scenery by detail layer, so culling distances can tell them apart.
    {GameLayers::Buildings, "Buildings"},
    {GameLayers::StreetProps, "StreetProps"},
    {GameLayers::Foliage, "Foliage"},
    {GameLayers::Clutter, "Clutter"},
    // The walkers' capsules, so cars and walkers can tell them from scenery.
    {GameLayers::Pedestrian, "Pedestrian"},
    {GameLayers::Player, "Player"},
    {GameLayers::Character, "Character"},
};
}  // namespace

void GameLayers::Init() {
    for (const LayerRow& row : kLayers) Engine::LayerMask::SetLayerName(row.layer, row.name);
}

}  // namespace Keltra::Helpers
