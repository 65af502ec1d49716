#include "world/props/KillZone.h"

#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "framework/units/IUnit.h"

namespace Keltra::Props {

TOLVARAN_COMPONENT(KillZone, "KillZone");

void KillZone::OnTriggerEnter(Engine::Collider* other) {
    if (!other) return;
    // Triggers only report bodies, so the static ground the zone lies on never reaches here.
    if (auto* unit = other->transform()->root()->gameObject()->GetComponent<Units::IUnit>()) {
        unit->Kill(kInstigator, kSource);
        return;
    }
    Engine::Object::Destroy(other->gameObject());
}

}  // namespace Keltra::Props
