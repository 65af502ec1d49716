#pragma once
#include "engine/data/Reflect.h"

namespace Keltra::Weapons {

// A layer mask as bullet templates author it: a number, a list of layer names, or {"allBut": [names]} (every
// layer except those), so a template can leave out the player's own layer by name.
struct ShootingLayers {
    int mask = ~0;
};

}  // namespace Keltra::Weapons

template <>
struct Engine::JsonCodec<Keltra::Weapons::ShootingLayers> {
    static void Read(const Json& j, Keltra::Weapons::ShootingLayers& v, LoadContext&);
    static Json Write(const Keltra::Weapons::ShootingLayers& v, SaveContext&) { return v.mask; }
};
