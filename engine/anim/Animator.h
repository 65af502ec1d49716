#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"

namespace Engine {

struct AnimatorStateInfo {
    int shortNameHash = 0;
    // Whole loops plus the fraction of the current one; keeps growing past 1 on a clip that does not loop.
    float normalizedTime = 0;
    float length = 0;           // clip length in seconds
    float speed = 1;            // the state's authored speed
    float speedMultiplier = 1;  // the value of its speed parameter (1 without one)
    bool loop = false;
    bool IsName(std::string_view name) const { return AnimatorHash(name) == shortNameHash; }
};

// Plays an AnimatorController's state machines at logic level: parameters, transitions, clip time, animation
// events and root motion. Runs after Update and the frame's routines (its LateUpdate comes first), so
// parameters set during Update take effect in the same frame.
class Animator : public Behaviour {
public:
    static constexpr int kExecutionOrder = -1000;

    const char* TypeName() const override { return "Animator"; }
    int ExecutionOrder() const override { return kExecutionOrder; }
    static void Reflect(Reflector<Animator>& r);
    static int StringToHash(std::string_view name) { return AnimatorHash(name); }

    // While set, the base layer's root motion moves the character (see IAnimatorMoveReceiver).
    bool applyRootMotion = false;

    const std::shared_ptr<AnimatorController>& runtimeAnimatorController() const { return controller_; }
    // Starts the new controller from its default states and parameter values.
    void SetController(std::shared_ptr<AnimatorController> controller);
    bool isInitialized() const { return controller_ != nullptr; }

    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    void SetFloat(int id, float value);
    void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
    void SetInteger(int id, int value);
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    void SetBool(int id, bool value);
    // A trigger stays set until a transition consumes it or it is reset.
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    void ResetTrigger(int id);
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    float GetFloat(int id) const;
    int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
    int GetInteger(int id) const;
    // Also reads triggers (true while set).
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    bool GetBool(int id) const;

    int layerCount() const;
    // -1 when there is no such layer.
    int GetLayerIndex(std::string_view name) const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layerIndex) const;
    bool HasState(int layerIndex, int stateHash) const;
    // Switches at once to the state (in `layer`, or the first layer that has it when -1), from
    // `normalizedTime`.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0) {
        Play(StringToHash(stateName), layer, normalizedTime);
    }
    void Play(int stateHash, int layer = -1, float normalizedTime = 0);
    // Back to the default states and parameter values.
    void Rebind();

    // Advances every layer by `deltaTime` seconds now: transitions, clip time, events, root motion. The frame
    // loop calls it with the frame's scaled time.
    void Step(float deltaTime);

    // The base layer's root motion of the last step, in world space.
    Vector3 deltaPosition() const { return deltaPosition_; }
    // The base layer's current state has root-motion curves.
    bool hasRootMotion() const;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct LayerRun {
        int state = 0;
        double normalizedTime = 0;
        bool firstStep = true;  // the first step after entering includes the entry time itself
        unsigned generation = 0;
    };

    void ResetState();
    void EnterState(int layer, int state, double normalizedTime);
    // Index of the parameter, or -1 (with a warning, once per name) when it is missing or of another type.
    int Param(int id, bool (*fits)(AnimatorParameterType), const char* what) const;
    bool ConditionsHold(const AnimatorTransition& t) const;
    void TakeTransitions(int layer);
    // Returns false when the animator was switched off or destroyed by an event receiver.
    bool Advance(int layer, float deltaTime, Vector3* rootDelta);
    bool SendEvent(const std::string& function, const std::string& stateName);
    void ApplyRootMotion();
    void EnterStateMachines();

    std::shared_ptr<AnimatorController> controller_;
    std::vector<Value> values_;
    std::vector<LayerRun> layers_;
    std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours_;
    bool machinesEntered_ = false;
    bool wasDisabled_ = false;
    Vector3 deltaPosition_;
    // Each missing parameter or unheard event is reported once per animator, not every frame.
    mutable std::unordered_set<int> warnedParameters_;
    mutable bool warnedNoController_ = false;
    std::unordered_set<std::string> warnedEvents_;
};

}  // namespace Engine
