#pragma once
#include <memory>
#include <string>

#include "engine/ai/AiBehaviour.h"
#include "engine/ai/AiDamage.h"
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/math/Vector3.h"

namespace Engine {

class AiCharacterController;
class AiShooter;
class AiDamageReceiver;

// What the character is doing now, as the console reports it.
enum class AiState { Idle, Patrol, Chase, Attack, Hit, Dead };
const char* AiStateName(AiState state);

// Runs the current behaviour on the character's controller and shooter: idle, patrol round home, or chase
// the target, face and aim at it, and fire in range and sight; hits from the receiver make it flinch.
class AiBehaviourController : public Behaviour {
public:
    std::shared_ptr<const AiBehaviour> behaviour;
    // Found on the same object when unset.
    Handle<AiCharacterController> controller;
    Handle<AiShooter> shooter;
    Handle<AiDamageReceiver> receiver;

    const char* TypeName() const override { return "AiBehaviourController"; }
    static void Reflect(Reflector<AiBehaviourController>& r);
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Null leaves the body to whoever orders it about (state Idle).
    void ChangeBehaviour(std::shared_ptr<const AiBehaviour> next);
    // By key; false (and nothing changes) when the key names no behaviour.
    bool ChangeBehaviour(const std::string& key);
    const AiBehaviour* currentBehaviour() const { return behaviour.get(); }
    AiState state() const { return state_; }

private:
    void OnDamage(const AiDamage& damage);
    void RunIdle();
    void RunPatrol(float dt);
    void RunChase();

    AiState state_ = AiState::Idle;
    Vector3 home_;
    Vector3 patrolPoint_;
    bool hasPatrolPoint_ = false;
    float patrolRest_ = 0.0f;
    bool listening_ = false;
};

}  // namespace Engine
