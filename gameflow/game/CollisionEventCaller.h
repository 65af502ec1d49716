#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

// Raises `eventName` (no payload) when something hits its collider or enters its trigger volume; each of the
// two can be switched off.
class CollisionEventCaller : public Engine::Behaviour {
public:
    std::string eventName;
    bool reactToTrigger = true;
    bool reactToCollision = true;

    static void Reflect(Engine::Reflector<CollisionEventCaller>& r) {
        r.Field("eventName", &CollisionEventCaller::eventName)
            .Field("reactToTrigger", &CollisionEventCaller::reactToTrigger)
            .Field("reactToCollision", &CollisionEventCaller::reactToCollision);
    }
    const char* TypeName() const override { return "CollisionEventCaller"; }
    void OnCollisionEnter(const Engine::Collision& collision) override;
    void OnTriggerEnter(Engine::Collider* other) override;
};
