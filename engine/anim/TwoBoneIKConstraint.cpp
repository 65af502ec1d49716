/*
 * Makes the constraint loadable from data: it is registered under its component name, and the
 * strings in Reflect are the keys that its weight and bone handles go by.
 */
#include "engine/anim/TwoBoneIKConstraint.h"

#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(TwoBoneIKConstraint, "TwoBoneIKConstraint");

void TwoBoneIKConstraint::Reflect(Reflector<TwoBoneIKConstraint>& r) {
    r.Field("weight", &TwoBoneIKConstraint::weight)
        .Field("root", &TwoBoneIKConstraint::root)
        .Field("mid", &TwoBoneIKConstraint::mid)
        .Field("tip", &TwoBoneIKConstraint::tip)
        .Field("target", &TwoBoneIKConstraint::target)
        .Field("hint", &TwoBoneIKConstraint::hint);
}

}  // namespace Engine
