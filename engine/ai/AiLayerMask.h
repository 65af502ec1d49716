#pragma once
#include "engine/data/Reflect.h"

namespace Engine {

// A layer mask as AI data authors it: a number or a list of layer names ("Character", "Vehicle", ...).
struct AiLayerMask {
    int mask = ~0;
};

template <>
struct JsonCodec<AiLayerMask> {
    static void Read(const Json& j, AiLayerMask& v, LoadContext&);
    static Json Write(const AiLayerMask& v, SaveContext&) { return v.mask; }
};

}  // namespace Engine
