/*
 * Decides each frame what an AI character does and passes it on as orders to the character
 * controller and the shooter. Awake finds the components, Start records home and subscribes to
 * damage, and Update dispatches by mode once death, a hit reaction and an absent behaviour are
 * ruled out. Damage arrives through a signal and here only starts a flinch; health is not touched.
 */
#include "engine/ai/AiBehaviourController.h"

#include "engine/ai/AiCharacterController.h"
#include "engine/ai/AiDamageReceiver.h"
#include "engine/ai/AiShooter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(AiBehaviourController, "AiBehaviourController");

const char* AiStateName(AiState state) {
    switch (state) {
        case AiState::Idle:
            return "Idle";
        case AiState::Patrol:
            return "Patrol";
        case AiState::Chase:
            return "Chase";
        case AiState::Attack:
            return "Attack";
        case AiState::Hit:
            return "Hit";
        case AiState::Dead:
            return "Dead";
    }
    return "Idle";
}

void AiBehaviourController::Reflect(Reflector<AiBehaviourController>& r) {
    r.Field("behaviour", &AiBehaviourController::behaviour);
    r.Field("controller", &AiBehaviourController::controller);
    r.Field("shooter", &AiBehaviourController::shooter);
    r.Field("receiver", &AiBehaviourController::receiver);
}

void AiBehaviourController::Awake() {
    GameObject* go = gameObject();
    if (!controller.Get())
        if (auto* c = go->GetComponent<AiCharacterController>()) controller = c;
    if (!shooter.Get())
        if (auto* s = go->GetComponentInChildren<AiShooter>(true)) shooter = s;
    if (!receiver.Get())
        if (auto* r = go->GetComponent<AiDamageReceiver>()) receiver = r;
}

void AiBehaviourController::Start() {
    // Patrol points are drawn round this fixed spot, so patrols do not drift away over time.
    home_ = transform()->position();
    if (AiDamageReceiver* r = receiver.Get()) {
        r->onDamage().Connect(this, &AiBehaviourController::OnDamage);
        // Remembered so that OnDestroy disconnects only a connection that was made.
        listening_ = true;
    }
}

void AiBehaviourController::OnDestroy() {
    if (!listening_) return;
    if (AiDamageReceiver* r = receiver.Get())
        r->onDamage().Disconnect(this, &AiBehaviourController::OnDamage);
    listening_ = false;
}

// Patrol progress, movement and aim are cleared so that the next behaviour does not inherit them.
// The reported state changes only at the next Update.
void AiBehaviourController::ChangeBehaviour(std::shared_ptr<const AiBehaviour> next) {
    behaviour = std::move(next);
    hasPatrolPoint_ = false;
    patrolRest_ = 0.0f;
    if (AiCharacterController* c = controller.Get()) {
        c->Stop();
        c->SetAiming(false);
    }
}

bool AiBehaviourController::ChangeBehaviour(const std::string& key) {
    auto next = AiBehaviour::Get(key);
    if (!next) return false;
    ChangeBehaviour(std::move(next));
    return true;
}

void AiBehaviourController::OnDamage(const AiDamage& damage) {
    const AiBehaviour* b = behaviour.get();
    AiCharacterController* c = controller.Get();
    // A killing hit starts no flinch, and with a threshold of 1 neither does a hit of 0.
    if (!b || !c || damage.IsKilling() || damage.damageValue < b->hitReactionMinDamage) return;
    c->PlayHit(b->hitReactionTime);
}

void AiBehaviourController::RunIdle() {
    // Standing is the default: whoever orders a walk (a mission's follow stage) is not overruled.
    controller.Get()->SetAiming(false);
    state_ = AiState::Idle;
}

// A cycle of walking to a point, resting and drawing the next. Arrival is read from the controller
// no longer moving, so a Stop from elsewhere counts as arrival too.
void AiBehaviourController::RunPatrol(float dt) {
    AiCharacterController* c = controller.Get();
    c->SetAiming(false);
    state_ = AiState::Patrol;
    if (hasPatrolPoint_) {
        if (c->isMoving()) return;
        hasPatrolPoint_ = false;
        patrolRest_ = behaviour->patrolWait;
    }
    if (patrolRest_ > 0.0f) {
        // The frame of arrival already counts: with a rest of 2 s and frames of 0.5 s, four frames
        // use it up and the fifth draws a point.
        patrolRest_ -= dt;
        return;
    }
    const Vector2 offset = Random::insideUnitCircle() * behaviour->patrolRadius;
    // The circle's y becomes the world's z, which keeps the point at home's height.
    patrolPoint_ = home_ + Vector3{offset.x, 0.0f, offset.y};
    hasPatrolPoint_ = true;
    c->MoveTo(patrolPoint_, behaviour->walkSpeed);
}

void AiBehaviourController::RunChase() {
    AiCharacterController* c = controller.Get();
    Transform* target = c->currentTarget();
    if (!target) {
        c->Stop();
        RunIdle();
        return;
    }
    const AiBehaviour& b = *behaviour;
    Vector3 toTarget = target->position() - c->position();
    // Distances are measured over the ground, so a target on higher ground is not counted as
    // farther away.
    toTarget.y = 0.0f;
    const float distance = toTarget.magnitude();
    // With aimDistance 30 and stopDistance 8, a target 20 away is aimed at and fired on while the
    // character keeps running closer.
    const bool aim = distance <= b.aimDistance;
    c->SetAiming(aim);
    AiShooter* s = shooter.Get();
    bool fired = false;
    if (aim && b.fireAtTarget && s) fired = s->TryFire(target);
    // Stand and shoot once near enough; a shot that went off proves the line is clear.
    if (distance > b.stopDistance || (!fired && s && !s->InRange(*target)))
        c->MoveTo(target->position(), b.runSpeed);
    else
        c->Stop();
    // Attack means within aiming distance, whether or not a shot went off.
    state_ = aim ? AiState::Attack : AiState::Chase;
}

void AiBehaviourController::Update() {
    AiCharacterController* c = controller.Get();
    if (!c) return;
    if (c->isDead()) {
        state_ = AiState::Dead;
        return;
    }
    // No new orders are given during a flinch, but a walk ordered earlier stays with the
    // controller and resumes afterwards.
    if (c->inHitReaction()) {
        state_ = AiState::Hit;
        return;
    }
    if (!behaviour) {
        state_ = AiState::Idle;
        return;
    }
    switch (behaviour->mode) {
        case AiBehaviourMode::Idle:
            RunIdle();
            break;
        case AiBehaviourMode::Patrol:
            RunPatrol(Time::deltaTime());
            break;
        case AiBehaviourMode::Chase:
            RunChase();
            break;
    }
}

}  // namespace Engine
