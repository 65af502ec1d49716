/*
 * Reads a layer mask from JSON, either as a ready number or as layer names.
 */
#include "engine/ai/AiLayerMask.h"

#include "engine/physics/LayerMask.h"

namespace Engine {

void JsonCodec<AiLayerMask>::Read(const Json& j, AiLayerMask& v, LoadContext&) {
    if (j.is_number_integer()) {
        v.mask = j.get<int>();
        return;
    }
    // Any other kind of value leaves the mask as it was.
    if (!j.is_array()) return;
    unsigned mask = 0;
    for (const auto& name : j) {
        if (!name.is_string()) continue;
        const int layer = LayerMask::NameToLayer(name.get<std::string>());
        if (layer >= 0) mask |= 1u << layer;
    }
    v.mask = static_cast<int>(mask);
}

}  // namespace Engine
