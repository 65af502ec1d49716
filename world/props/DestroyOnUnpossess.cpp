/*
 * Ties an object's life to its IControllable. Awake subscribes to the unpossess signal, the
 * handler switches the object off and queues its destruction, and OnDestroy unsubscribes and
 * clears the flag that the queued action tests.
 */
#include "world/props/DestroyOnUnpossess.h"

#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"
#include "framework/mainthreads/MainThreadQueue.h"
#include "gameflow/game/IControllable.h"

namespace Keltra::Props {

TOLVARAN_COMPONENT(DestroyOnUnpossess, "DestroyOnUnpossess");

void DestroyOnUnpossess::Awake() {
    IControllable* controllable = GetComponent<IControllable>();
    if (!controllable) {
        // With no signal to listen to, only this component is removed and its object stays.
        // `controllable_` is still empty then, so OnDestroy skips the disconnect.
        Engine::Object::Destroy(this);
        return;
    }
    controllable_ = controllable;
    controllable->OnUnPossessed.Connect(this, &DestroyOnUnpossess::OnUnPossessed);
}

void DestroyOnUnpossess::OnDestroy() {
    exists = false;
    if (IControllable* controllable = controllable_.Get())
        controllable->OnUnPossessed.Disconnect(this, &DestroyOnUnpossess::OnUnPossessed);
}

void DestroyOnUnpossess::OnUnPossessed(IControllable*) {
    gameObject()->SetActive(false);
    // The handle reads empty once this component is freed, so the queued action never touches it after.
    Engine::Handle<DestroyOnUnpossess> self(this);
    // The object may also go before the queue runs, so it gets its own handle.
    Engine::Handle<Engine::GameObject> target(gameObject());
    MainThreads::MainThreadQueue::Enqueue([self, target] {
        DestroyOnUnpossess* component = self.Get();
        if (!component || !component->exists) return;
        if (Engine::GameObject* go = target.Get()) Engine::Object::Destroy(go);
    });
}

}  // namespace Keltra::Props
