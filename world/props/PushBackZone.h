#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/math/Vector3.h"

namespace Engine {
class Rigidbody;
}

namespace Keltra::Props {

// A trigger volume that shoves every body inside it along `pushBackAxis` (the zone's own forward axis when
// left at zero): invisible walls at the edge of the playable area. The push runs every frame from the first
// visitor on; bodies leave the list when they leave the zone or are destroyed.
class PushBackZone : public Engine::Behaviour {
public:
    Engine::Vector3 pushBackAxis;
    float pushBackForce = 2000000.0f;

    const char* TypeName() const override { return "PushBackZone"; }
    static void Reflect(Engine::Reflector<PushBackZone>& r) {
        r.Field("pushBackAxis", &PushBackZone::pushBackAxis)
            .Field("pushBackForce", &PushBackZone::pushBackForce);
    }

    void Awake() override;
    void OnTriggerEnter(Engine::Collider* other) override;
    void OnTriggerExit(Engine::Collider* other) override;
    void OnDisable() override;

    // Each collider that came in with its body (a body with two colliders inside is listed twice).
    const std::vector<Engine::Handle<Engine::Rigidbody>>& currentlyPushedRigidbodies() const {
        return currentlyPushedRigidbodies_;
    }
    bool coroutineRunning() const { return coroutineRunning_; }

private:
    Engine::Routine PushRoutine();

    std::vector<Engine::Handle<Engine::Rigidbody>> currentlyPushedRigidbodies_;
    bool coroutineRunning_ = false;
};

}  // namespace Keltra::Props
