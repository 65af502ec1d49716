#pragma once
#include "engine/ai/AiDamage.h"
#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/data/Reflect.h"

namespace Engine {

class AiCharacterController;

// Where hits reach an AI character: each record flinches it and counts against its own health; the killing
// record (or Die) ends it. Listeners hear every record first.
class AiDamageReceiver : public Behaviour {
public:
    // Found on the same object when unset.
    Handle<AiCharacterController> controller;

    const char* TypeName() const override { return "AiDamageReceiver"; }
    static void Reflect(Reflector<AiDamageReceiver>& r);
    void Awake() override;

    void TakeDamage(const AiDamage& damage);
    void Die();
    Signal<const AiDamage&>& onDamage() { return onDamage_; }
    const AiDamage& lastDamage() const { return last_; }

private:
    AiCharacterController* Controller();

    AiDamage last_;
    Signal<const AiDamage&> onDamage_;
};

}  // namespace Engine
