#include "world/props/PushBackZone.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Keltra::Props {

TOLVARAN_COMPONENT(PushBackZone, "PushBackZone");

void PushBackZone::Awake() {
    currentlyPushedRigidbodies_.reserve(1);
    if (pushBackAxis.sqrMagnitude() < 1e-10f) pushBackAxis = transform()->forward();
}

void PushBackZone::OnTriggerEnter(Engine::Collider* other) {
    if (!other) return;
    // A collider without a body is listed too; the next pass drops it.
    currentlyPushedRigidbodies_.emplace_back(other->attachedRigidbody());
    if (!coroutineRunning_) {
        coroutineRunning_ = true;
        StartRoutine(PushRoutine());
    }
}

void PushBackZone::OnTriggerExit(Engine::Collider* other) {
    Engine::Rigidbody* body = other ? other->attachedRigidbody() : nullptr;
    if (!body) return;
    auto it = std::find_if(currentlyPushedRigidbodies_.begin(), currentlyPushedRigidbodies_.end(),
                           [body](const Engine::Handle<Engine::Rigidbody>& h) { return h.Get() == body; });
    if (it != currentlyPushedRigidbodies_.end()) currentlyPushedRigidbodies_.erase(it);
}

void PushBackZone::OnDisable() {
    // Switching the zone off ends its routine; the next visitor after it is back on starts a new one.
    coroutineRunning_ = false;
}

Engine::Routine PushBackZone::PushRoutine() {
    while (true) {
        for (size_t i = 0; i < currentlyPushedRigidbodies_.size(); ++i) {
            Engine::Rigidbody* body = currentlyPushedRigidbodies_[i].Get();
            if (!body) {
                // One removal per frame; the rest of the list waits for the next pass.
                currentlyPushedRigidbodies_.erase(currentlyPushedRigidbodies_.begin() + i);
                break;
            }
            body->AddForce(pushBackAxis * pushBackForce * Engine::Time::deltaTime());
        }
        co_await Engine::NextFrame();
    }
}

}  // namespace Keltra::Props
