#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

class IControllable;

namespace Keltra::Props {

// For a controllable that must vanish once the player leaves it (a mission's vehicle): on unpossession its
// object is switched off at once and destroyed on a later frame through the main-thread queue, unless this
// component is gone by then.
class DestroyOnUnpossess : public Engine::Behaviour {
public:
    // Cleared when the component is destroyed; the queued destroy checks it.
    bool exists = true;

    const char* TypeName() const override { return "DestroyOnUnpossess"; }
    static void Reflect(Engine::Reflector<DestroyOnUnpossess>&) {}

    void Awake() override;
    void OnDestroy() override;

private:
    void OnUnPossessed(IControllable* controllable);

    Engine::Handle<IControllable> controllable_;
};

}  // namespace Keltra::Props
