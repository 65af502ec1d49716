/*
 * Tosses the ball between two notifications: the global event goes out before the push, and
 * OnInteracted follows it even when no body is assigned.
 */
#include "gameflow/interactions/BallInteractable.h"

#include "engine/data/ComponentRegistry.h"
#include "gameflow/interactions/InteractableEvents.h"

namespace Keltra::Interactions {

TOLVARAN_COMPONENT(BallInteractable, "BallInteractable");

void BallInteractable::Interact() {
    RaiseInteracting(this);
    if (Engine::Rigidbody* body = rigidbodyRef.Get()) body->AddForce({0, kThrowForce, 0});
    OnInteracted.Invoke(this);
}

}  // namespace Keltra::Interactions
