/*
 * Turns the authored JSON forms of a layer mask into bits, resolving layer names through the
 * engine.
 */
#include "combat/weapons/ShootingLayers.h"

#include "engine/core/Log.h"
#include "engine/physics/LayerMask.h"

namespace {

// Layers 3 and 5 give 8 | 32 = 40. An unknown name is logged and sets no bit, and entries that
// aren't strings are skipped silently.
int MaskOf(const Engine::Json& names) {
    int mask = 0;
    for (const Engine::Json& name : names) {
        if (!name.is_string()) continue;
        const int layer = Engine::LayerMask::NameToLayer(name.get<std::string>());
        if (layer >= 0)
            mask |= 1 << layer;
        else
            Engine::EngineLog::Error("Unknown layer '" + name.get<std::string>() + "' in a shooting mask");
    }
    return mask;
}

}  // namespace

void Engine::JsonCodec<Keltra::Weapons::ShootingLayers>::Read(const Json& j,
                                                              Keltra::Weapons::ShootingLayers& v,
                                                              LoadContext&) {
    // JSON of any other shape leaves the mask as it was. An empty list selects no layer, while an
    // empty allBut list selects every layer.
    if (j.is_number_integer())
        v.mask = j.get<int>();
    else if (j.is_array())
        v.mask = MaskOf(j);
    else if (j.is_object() && j.contains("allBut") && j["allBut"].is_array())
        v.mask = ~MaskOf(j["allBut"]);
}
