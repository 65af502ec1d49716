/*
 * Turns physics contacts into a bus event. Both callbacks raise the same name without a payload,
 * so listeners cannot tell a hit from a trigger entry.
 */
#include "gameflow/game/CollisionEventCaller.h"

#include "engine/data/ComponentRegistry.h"
#include "framework/events/EventSystem.h"

TOLVARAN_COMPONENT(CollisionEventCaller, "CollisionEventCaller");

void CollisionEventCaller::OnCollisionEnter(const Engine::Collision&) {
    if (reactToCollision && !eventName.empty()) Keltra::Events::EventSystem::CallEvent(eventName);
}

void CollisionEventCaller::OnTriggerEnter(Engine::Collider*) {
    if (reactToTrigger && !eventName.empty()) Keltra::Events::EventSystem::CallEvent(eventName);
}
