/*
 * Gives enemy tests a scene to spawn into and a log of what combat raises. A test calls Spawn with
 * a template key, then reads the enemy's current target and behaviour as text. A Recorder works
 * apart from the fixture: it listens from construction to destruction and copies the fields it
 * needs out of each event record, so its lists can be read after the raising call has returned.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/enemies/Enemy.h"
#include "engine/data/Template.h"
#include "framework/events/EventArgs.h"
#include "framework/events/GameEventArgs.h"
#include "framework/events/Listener.h"
#include "tests/vehicles/wheeled/CarFixture.h"

namespace EnemyTest {

// Every "HumanKilled" and "SpawnHitFromPool" raised while it lives.
class Recorder {
public:
    struct Kill {
        std::string unitType;
        std::string instigator;
        Engine::Vector3 position;
    };
    Recorder() {
        using Keltra::Events::EventSystem;
        using Keltra::Events::Listener;
        // Both listeners are bound to this object's address, so use the recorder in place; a copy
        // would not be registered.
        EventSystem::RegisterEventListener(GameEvent::HumanKilled, Listener::Of(this, &Recorder::OnKilled));
        EventSystem::RegisterEventListener(GameEvent::SpawnHitFromPool, Listener::Of(this, &Recorder::OnHit));
    }
    ~Recorder() {
        using Keltra::Events::EventSystem;
        using Keltra::Events::Listener;
        // Names the same object and method pairs as the constructor. Without this, later events
        // would call into a destroyed recorder.
        EventSystem::UnRegisterEventListener(GameEvent::HumanKilled, Listener::Of(this, &Recorder::OnKilled));
        EventSystem::UnRegisterEventListener(GameEvent::SpawnHitFromPool,
                                             Listener::Of(this, &Recorder::OnHit));
    }
    void OnKilled(const Keltra::Events::EventArgs<>* args) {
        if (auto* k = Keltra::Events::ArgsAs<UnitKilledEventArgs>(args))
            kills.push_back({k->unitType, k->instigator, k->position});
    }
    void OnHit(const Keltra::Events::EventArgs<>* args) {
        if (auto* h = Keltra::Events::ArgsAs<SpawnHitFromPoolEventArgs>(args)) {
            hits.push_back(h->hitDebreeName);
            hitRotations.push_back(h->rotation);
        }
    }
    std::vector<Kill> kills;
    std::vector<std::string> hits;
    // Filled together with hits, so hitRotations[i] belongs to hits[i].
    std::vector<Engine::Quaternion> hitRotations;
};

// The cars' game scene (ground, input, possession, layers, the player registry) with the enemy templates of
// the content and the player's character.
class EnemyTest : public CarTest::CarFixture {
protected:
    using Enemy = Keltra::Enemies::Enemy;

    Enemy* Spawn(const std::string& templateKey, Engine::Vector3 at, float yaw = 0.0f) {
        Engine::GameObject* go = Engine::Instantiate(*Engine::Templates::Get(templateKey), at,
                                                     Engine::Quaternion::Euler(0, yaw, 0));
        // The enemy has lived through one frame before the caller sees it.
        Frames(1);
        return go->GetComponent<Enemy>();
    }
    // The enemy must have a live controller; only a null target is turned into "none".
    static std::string TargetName(const Enemy* enemy) {
        const Engine::Transform* target = enemy->controller.Get()->currentTarget();
        return target ? target->gameObject()->name : "none";
    }
    static std::string BehaviourKey(const Enemy* enemy) {
        const Engine::AiBehaviour* b = enemy->behaviourController.Get()->currentBehaviour();
        return b ? b->key : "none";
    }
};

}  // namespace EnemyTest
