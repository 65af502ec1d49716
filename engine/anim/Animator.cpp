/*
 * Runs an animator controller's layered state machines and sends out their events and root motion.
 * The controller is shared data; this object holds the running part, with one value per parameter
 * and one run record per layer, both indexed as in the controller. Each Step lets every layer take
 * at most one transition and then advances its clip, and afterwards applies the base layer's
 * displacement. Events call outside code that may switch, disable or destroy the animator, so the
 * step checks for that after each call and ends early.
 */
#include "engine/anim/Animator.h"

#include <cmath>

#include "engine/anim/IAnimationEventReceiver.h"
#include "engine/anim/IAnimatorMoveReceiver.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(Animator, "Animator");

void Animator::Reflect(Reflector<Animator>& r) {
    // Goes through SetController rather than a plain field, so a loaded controller also gets its
    // values and layers set up.
    r.Property<std::shared_ptr<AnimatorController>>(
        "controller", [](const Animator& a) { return a.controller_; },
        [](Animator& a, std::shared_ptr<AnimatorController> c) { a.SetController(std::move(c)); });
    r.Field("applyRootMotion", &Animator::applyRootMotion);
}

namespace {
bool IsFloat(AnimatorParameterType t) {
    return t == AnimatorParameterType::Float;
}
bool IsInt(AnimatorParameterType t) {
    return t == AnimatorParameterType::Int;
}
bool IsBool(AnimatorParameterType t) {
    return t == AnimatorParameterType::Bool;
}
bool IsTrigger(AnimatorParameterType t) {
    return t == AnimatorParameterType::Trigger;
}
// Reading accepts both kinds because both live in the same bool slot; the setters insist on the
// exact type.
bool IsBoolOrTrigger(AnimatorParameterType t) {
    return IsBool(t) || IsTrigger(t);
}
}  // namespace

void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
    controller_ = std::move(controller);
    // Behaviour instances and warning records belong to the old controller's layers and names. A
    // null controller is allowed and leaves the animator without values or layers.
    behaviours_.clear();
    warnedParameters_.clear();
    warnedEvents_.clear();
    ResetState();
}

void Animator::ResetState() {
    values_.clear();
    layers_.clear();
    deltaPosition_ = Vector3::zero();
    // The next Step calls OnStateMachineEnter again. Rebind keeps the behaviour instances, so they
    // are entered anew rather than recreated.
    machinesEntered_ = false;
    if (!controller_) return;
    // Values are stored in parameter order, so an index from Param or from a condition fits both
    // lists.
    for (const auto& p : controller_->parameters())
        values_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
    layers_.resize(controller_->layers().size());
    for (size_t i = 0; i < layers_.size(); ++i)
        EnterState(static_cast<int>(i), controller_->layers()[i].defaultState, 0);
}

void Animator::Rebind() {
    ResetState();
}

void Animator::EnterState(int layer, int state, double normalizedTime) {
    LayerRun& run = layers_[layer];
    run.state = state;
    run.normalizedTime = normalizedTime;
    run.firstStep = true;
    // The count lets Advance notice that a receiver switched the layer, even when it re-entered
    // the same state.
    ++run.generation;
}

// The returned index is valid for the controller's parameters and for values_ alike. Setters
// ignore -1 and getters turn it into 0 or false, so a wrong name costs one warning and nothing
// else.
int Animator::Param(int id, bool (*fits)(AnimatorParameterType), const char* what) const {
    if (!controller_) {
        if (!warnedNoController_) EngineLog::Warning("Animator on '" + name() + "' has no controller");
        warnedNoController_ = true;
        return -1;
    }
    int index = controller_->FindParameter(id);
    if (index >= 0 && fits(controller_->parameters()[index].type)) return index;
    if (warnedParameters_.insert(id).second)
        EngineLog::Warning("Animator on '" + name() + "': no " + what + " parameter '" +
                           AnimatorHashName(id) + "'");
    return -1;
}

void Animator::SetFloat(int id, float value) {
    if (int i = Param(id, IsFloat, "float"); i >= 0) values_[i].f = value;
}
void Animator::SetInteger(int id, int value) {
    if (int i = Param(id, IsInt, "integer"); i >= 0) values_[i].i = value;
}
void Animator::SetBool(int id, bool value) {
    if (int i = Param(id, IsBool, "bool"); i >= 0) values_[i].b = value;
}
void Animator::SetTrigger(int id) {
    if (int i = Param(id, IsTrigger, "trigger"); i >= 0) values_[i].b = true;
}
void Animator::ResetTrigger(int id) {
    if (int i = Param(id, IsTrigger, "trigger"); i >= 0) values_[i].b = false;
}
float Animator::GetFloat(int id) const {
    int i = Param(id, IsFloat, "float");
    return i >= 0 ? values_[i].f : 0.0f;
}
int Animator::GetInteger(int id) const {
    int i = Param(id, IsInt, "integer");
    return i >= 0 ? values_[i].i : 0;
}
bool Animator::GetBool(int id) const {
    int i = Param(id, IsBoolOrTrigger, "bool");
    return i >= 0 && values_[i].b;
}

int Animator::layerCount() const {
    return static_cast<int>(layers_.size());
}

int Animator::GetLayerIndex(std::string_view layerName) const {
    if (!controller_) return -1;
    const auto& layers = controller_->layers();
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == layerName) return static_cast<int>(i);
    return -1;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layerIndex) const {
    AnimatorStateInfo info;
    // An index out of range yields the default info, with name hash 0 and length 0, instead of
    // failing.
    if (layerIndex < 0 || layerIndex >= layerCount()) return info;
    const LayerRun& run = layers_[layerIndex];
    const AnimatorState& s = controller_->layers()[layerIndex].states[run.state];
    info.shortNameHash = s.nameHash;
    info.normalizedTime = static_cast<float>(run.normalizedTime);
    info.length = s.length;
    info.speed = s.speed;
    info.speedMultiplier = s.speedParameter >= 0 ? values_[s.speedParameter].f : 1.0f;
    info.loop = s.loop;
    return info;
}

bool Animator::HasState(int layerIndex, int stateHash) const {
    return controller_ && controller_->FindState(layerIndex, stateHash) >= 0;
}

void Animator::Play(int stateHash, int layer, float normalizedTime) {
    if (!controller_) {
        EngineLog::Warning("Animator on '" + name() + "' has no controller to play");
        return;
    }
    // A negative layer becomes the range from 0 to the last layer, and the first layer that has
    // the state takes it; later layers with the same state are left alone. No transition
    // conditions are checked, and playing the current state restarts it.
    const int first = layer < 0 ? 0 : layer;
    const int last = layer < 0 ? layerCount() - 1 : layer;
    for (int l = first; l <= last; ++l) {
        int s = controller_->FindState(l, stateHash);
        if (s >= 0) {
            EnterState(l, s, normalizedTime);
            return;
        }
    }
    EngineLog::Warning("Animator on '" + name() + "': no state '" + AnimatorHashName(stateHash) +
                       "' to play");
}

// All conditions must hold, so a transition without conditions passes at once. Triggers are tested
// through the same bool as bool parameters.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const auto& c : t.conditions) {
        const Value& v = values_[c.parameter];
        const bool isFloat = controller_->parameters()[c.parameter].type == AnimatorParameterType::Float;
        // Integers are compared with the threshold as floats here, while Equals and NotEqual cut
        // the threshold to an integer: 2.7 is compared as 2.
        const float number = isFloat ? v.f : static_cast<float>(v.i);
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                ok = v.b;
                break;
            case AnimatorConditionMode::IfNot:
                ok = !v.b;
                break;
            case AnimatorConditionMode::Greater:
                ok = number > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = number < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                ok = v.i == static_cast<int>(c.threshold);
                break;
            case AnimatorConditionMode::NotEqual:
                ok = v.i != static_cast<int>(c.threshold);
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::TakeTransitions(int layer) {
    const AnimatorLayer& data = controller_->layers()[layer];
    LayerRun& run = layers_[layer];
    const AnimatorTransition* taken = nullptr;
    // Transitions from any state come before the current state's own, and within each list the
    // first that holds wins, so authored order is priority.
    for (const auto& t : data.anyStateTransitions) {
        // Without this check a condition that stays true would restart the state on every step.
        if (t.destination == run.state && !t.canTransitionToSelf) continue;
        if (ConditionsHold(t)) {
            taken = &t;
            break;
        }
    }
    if (!taken)
        for (const auto& t : data.states[run.state].transitions) {
            // The time includes completed loops, so an exit time of 0.9 on a looping clip blocks
            // only the first 0.9 of the first loop; at 1.2 the transition is open.
            if (t.hasExitTime && run.normalizedTime < t.exitTime) continue;
            if (ConditionsHold(t)) {
                taken = &t;
                break;
            }
        }
    if (!taken) return;
    // Triggers are used up by the transition that reads them.
    for (const auto& c : taken->conditions)
        if (controller_->parameters()[c.parameter].type == AnimatorParameterType::Trigger)
            values_[c.parameter].b = false;
    // Layers share the parameter values and run in order, so a trigger consumed here is already
    // gone when a later layer tests it.
    EnterState(layer, taken->destination, 0);
}

namespace {
// Root offset at normalized time `x`; a looping clip adds its whole displacement once per completed loop.
Vector3 RootAt(const AnimatorState& s, double x) {
    // Past the end the offset stays at the last pose, so a finished clip adds no more movement.
    if (!s.loop) return s.RootPositionAt(static_cast<float>(std::min(x, 1.0)) * s.length);
    // At 2.25 this gives two whole loop displacements plus the offset a quarter into the clip.
    // That keeps the difference between two times right when a step crosses the loop's end.
    const double loops = std::floor(x);
    const float frac = static_cast<float>(x - loops);
    const Vector3 perLoop = s.RootPositionAt(s.length) - s.RootPositionAt(0);
    return perLoop * static_cast<float>(loops) + s.RootPositionAt(frac * s.length);
}
}  // namespace

bool Animator::Advance(int layer, float deltaTime, Vector3* rootDelta) {
    const AnimatorState& s = controller_->layers()[layer].states[layers_[layer].state];
    LayerRun& run = layers_[layer];
    float speed = s.speed * (s.speedParameter >= 0 ? values_[s.speedParameter].f : 1.0f);
    if (!(speed > 0)) speed = 0;  // clips do not run backwards; NaN counts as stopped
    const double from = run.normalizedTime;
    // Time is counted in clip lengths: 0.5 seconds at speed 2 on a 4 second clip adds 0.25.
    const double to = from + static_cast<double>(deltaTime) * speed / s.length;
    const bool inclusive = run.firstStep;
    run.firstStep = false;
    run.normalizedTime = to;
    if (rootDelta && !s.rootMotion.empty()) *rootDelta = RootAt(s, to) - RootAt(s, from);

    if (s.events.empty()) return true;
    // Each event fires once per loop, when the clip time passes it: (from, to], or [from, to] on the first
    // step.
    std::vector<const AnimationEvent*> due;
    // A step from 0.9 to 1.2 on a looping clip checks loops 0 and 1: an event at 0.95 fires in
    // loop 0, and one at 0.1 fires as 1.1 in loop 1. A long step can fire the same event several
    // times.
    const long firstLoop = s.loop ? static_cast<long>(std::floor(from)) : 0;
    const long lastLoop = s.loop ? static_cast<long>(std::floor(to)) : 0;
    for (long k = firstLoop; k <= lastLoop; ++k)
        for (const auto& e : s.events) {
            const double at = static_cast<double>(k) + e.time;
            if ((inclusive ? at >= from : at > from) && at <= to) due.push_back(&e);
        }
    const unsigned generation = run.generation;
    // This copy keeps the controller alive while receivers run, because the state and the
    // collected event pointers refer into its data.
    const auto controller = controller_;
    Handle<Animator> self(this);
    for (const AnimationEvent* e : due) {
        SendEvent(e->function, s.name);
        // The handle is tested first, since the members read after it are gone once the animator
        // is destroyed.
        if (!self || !isActiveAndEnabled() || controller_ != controller) return false;
        // A receiver that switched this layer to another state ends the old state's events.
        if (layers_[layer].generation != generation) break;
    }
    return true;
}

bool Animator::SendEvent(const std::string& function, const std::string& stateName) {
    // Receivers on this object and its parents are collected as handles before any is called, so
    // one that destroys another or changes the hierarchy does not upset the walk.
    std::vector<Handle<IAnimationEventReceiver>> receivers;
    for (Transform* t = transform(); t; t = t->parent())
        for (IAnimationEventReceiver* r : t->gameObject()->GetComponents<IAnimationEventReceiver>())
            receivers.emplace_back(r);
    Handle<Animator> self(this);
    bool handled = false;
    for (auto& h : receivers) {
        IAnimationEventReceiver* r = h.Get();
        if (!r) continue;
        try {
            // The call stands left of the ||, so every receiver hears the event even after one has
            // handled it.
            handled = r->OnAnimationEvent(function) || handled;
        } catch (const std::exception& ex) {
            EngineLog::Error("Animation event '" + function + "' threw: " + ex.what());
            // A receiver that threw did exist, so the warning about a missing receiver is held
            // back.
            handled = true;
        }
        if (!self) return handled;
    }
    if (!handled && warnedEvents_.insert(function).second)
        EngineLog::Warning("Animation event '" + function + "' of state '" + stateName + "' on '" + name() +
                           "' has no receiver");
    return handled;
}

bool Animator::hasRootMotion() const {
    // Also covers a missing controller, since the layers are empty then.
    if (layers_.empty()) return false;
    return !controller_->layers()[0].states[layers_[0].state].rootMotion.empty();
}

void Animator::ApplyRootMotion() {
    // A receiver takes over the movement completely and can read it from deltaPosition(), which
    // Step has set by now.
    if (auto* receiver = GetComponentInParent<IAnimatorMoveReceiver>()) {
        receiver->OnAnimatorMove(*this);
        return;
    }
    transform()->SetPosition(transform()->position() + deltaPosition_);
}

void Animator::EnterStateMachines() {
    // Set before the behaviours run, so that a Rebind made by one of them is not overwritten and
    // leads to another entry on the next step.
    machinesEntered_ = true;
    const auto& layers = controller_->layers();
    // Instances are created once per controller; an unknown type name is warned about and skipped.
    if (behaviours_.empty()) {
        behaviours_.resize(layers.size());
        for (size_t l = 0; l < layers.size(); ++l)
            for (const auto& typeName : layers[l].behaviours) {
                if (auto b = StateMachineBehaviour::Create(typeName))
                    behaviours_[l].push_back(std::move(b));
                else
                    EngineLog::Warning("Animator controller '" + controller_->key() +
                                       "': unknown behaviour '" + typeName + "'");
            }
    }
    for (size_t l = 0; l < behaviours_.size(); ++l)
        for (auto& b : behaviours_[l]) b->OnStateMachineEnter(*this, static_cast<int>(l));
}

void Animator::Step(float deltaTime) {
    if (!controller_) return;
    // Receivers may replace the controller or switch this animator off while it steps.
    const auto controller = controller_;
    Handle<Animator> self(this);
    if (!machinesEntered_) {
        EnterStateMachines();
        if (!self || controller_ != controller) return;
    }
    Vector3 rootDelta = Vector3::zero();
    bool rootMoved = false;
    for (int l = 0; l < layerCount(); ++l) {
        TakeTransitions(l);
        // Read after the transition and before the events, so it describes the state whose motion
        // this step measures, even if an event then switches the layer.
        if (l == 0) rootMoved = hasRootMotion();
        // Stopping here also skips the root motion, as the animator may no longer exist.
        if (!Advance(l, deltaTime, l == 0 ? &rootDelta : nullptr)) return;
    }
    // The clip's displacement is local; the object's rotation turns it into world space.
    deltaPosition_ = transform()->rotation() * rootDelta;
    if (applyRootMotion && rootMoved) ApplyRootMotion();
}

void Animator::OnEnable() {
    // Switching the object (or the animator) back on starts the state machines afresh.
    if (wasDisabled_) Rebind();
}

void Animator::OnDisable() {
    wasDisabled_ = true;
}

void Animator::LateUpdate() {
    Step(Time::deltaTime());
}

}  // namespace Engine
