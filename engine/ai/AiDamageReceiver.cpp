/*
 * Passes damage records on to a character controller. Each record is stored before listeners hear
 * it, so lastDamage() is already current inside a listener, and the controller counts it last.
 */
#include "engine/ai/AiDamageReceiver.h"

#include "engine/ai/AiCharacterController.h"
#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(AiDamageReceiver, "AiDamageReceiver");

void AiDamageReceiver::Reflect(Reflector<AiDamageReceiver>& r) {
    r.Field("controller", &AiDamageReceiver::controller);
}

void AiDamageReceiver::Awake() {
    if (!controller.Get())
        if (auto* found = gameObject()->GetComponent<AiCharacterController>()) controller = found;
}

AiCharacterController* AiDamageReceiver::Controller() {
    return controller.Get();
}

void AiDamageReceiver::TakeDamage(const AiDamage& damage) {
    AiCharacterController* c = Controller();
    // Only a dead controller silences the receiver; without a controller, records are still stored
    // and announced.
    if (c && c->isDead()) return;
    last_ = damage;
    onDamage_.Invoke(damage);
    if (c) c->ApplyDamage(damage);
}

void AiDamageReceiver::Die() {
    if (AiCharacterController* c = Controller()) c->Die();
}

}  // namespace Engine
