/*
 * Runs a pickup from waking to removal and keeps a shared list of handles to the ones that woke. A
 * touch by the collector or the countdown reaching zero asks for destruction, and the list entry
 * goes when the component is destroyed.
 */
#include "world/pickups/BaseCollectable.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"

namespace Keltra::Pickups {

namespace {
std::vector<Engine::Handle<BaseCollectable>>& Registry() {
    static std::vector<Engine::Handle<BaseCollectable>> pickups;
    return pickups;
}
}  // namespace

int BaseCollectable::LiveCount() {
    int count = 0;
    for (const auto& handle : Registry())
        if (BaseCollectable* pickup = handle.Get())
            count += !pickup->IsDestroyPending() && !pickup->gameObject()->IsDestroyPending();
    return count;
}

void BaseCollectable::Awake() {
    Registry().emplace_back(this);
    registered_ = true;
}

void BaseCollectable::OnDestroy() {
    if (!registered_) return;
    auto& pickups = Registry();
    // Handles that no longer resolve are swept out along with this one.
    std::erase_if(pickups,
                  [this](const Engine::Handle<BaseCollectable>& h) { return !h || h.Get() == this; });
    registered_ = false;
}

void BaseCollectable::Start() {
    if (Engine::Collider* c = collectableCollider.Get()) c->SetIsTrigger(true);
}

void BaseCollectable::Update() {
    // A pickup that starts at zero or below never expires, and one that has run out does not ask
    // for destruction twice.
    if (despawnTime <= 0.0f) return;
    despawnTime -= Engine::Time::deltaTime();
    if (despawnTime <= 0.0f) Engine::Object::Destroy(gameObject());
}

void BaseCollectable::OnTriggerEnter(Engine::Collider* other) {
    if (collected_ || !other || !other->CompareTag(kCollectorTag)) return;
    collected_ = true;
    Collect();
    Engine::Object::Destroy(gameObject());
}

}  // namespace Keltra::Pickups
