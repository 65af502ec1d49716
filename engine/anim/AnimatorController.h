#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/Reflect.h"
#include "engine/math/Vector3.h"

namespace Engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    int nameHash = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = 0;  // index into the controller's parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    int destination = 0;  // state index in the same layer
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;  // normalized time of the source state
    // Only for transitions from any state: may it restart the state that is already playing?
    bool canTransitionToSelf = false;
};

// A method name called on the character's receivers when the clip passes `time` (normalized, 0..1).
struct AnimationEvent {
    float time = 0;
    std::string function;
};

// The clip's root offset, in the character's own frame, at `time` seconds of clip time.
struct RootMotionKey {
    float time = 0;
    Vector3 position;
};

struct AnimatorState {
    std::string name;
    int nameHash = 0;
    float length = 1;  // clip length in seconds at speed 1
    float speed = 1;
    int speedParameter = -1;  // a float parameter multiplying `speed`, or -1
    bool loop = false;
    std::vector<AnimationEvent> events;     // sorted by time
    std::vector<RootMotionKey> rootMotion;  // sorted by time; empty when the clip has none
    std::vector<AnimatorTransition> transitions;

    // Root offset at clip time `seconds` (clamped to the clip), linear between keys.
    Vector3 RootPositionAt(float seconds) const;
};

struct AnimatorLayer {
    std::string name;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;  // tested before the current state's own
    std::vector<std::string> behaviours;                  // state-machine behaviour types, by registered name
};

// An animator's authored state machines: parameters shared by every layer, one state machine per layer.
// Read from JSON; immutable once loaded, so one controller serves every animator that uses it.
class AnimatorController {
public:
    // Null (and a log line naming `source`) when the description is inconsistent.
    static std::shared_ptr<AnimatorController> FromJson(const Json& j, const std::string& key = "");
    static std::shared_ptr<AnimatorController> LoadFile(const std::string& path, const std::string& key = "");

    // Controllers by key, cached. The default resolver reads content/anim/<key>.json; the asset layer may
    // install its catalogue instead.
    using Resolver = std::function<std::shared_ptr<AnimatorController>(const std::string& key)>;
    static std::shared_ptr<AnimatorController> Get(const std::string& key);
    static void SetResolver(Resolver resolver);
    static void ClearCache();

    const std::string& key() const { return key_; }
    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    const std::vector<AnimatorLayer>& layers() const { return layers_; }
    int FindParameter(int nameHash) const;
    int FindState(int layer, int nameHash) const;

private:
    std::string key_;
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorLayer> layers_;
};

// The engine's name hash for animator parameters and states (FNV-1a, 32 bits). Remembers the name, so
// messages about a hash can say which name it was.
int AnimatorHash(std::string_view name);
// The name that hashed to `hash`, or the number as text when none did.
std::string AnimatorHashName(int hash);

// Controllers are referenced from data by key.
template <>
struct JsonCodec<std::shared_ptr<AnimatorController>> {
    static void Read(const Json& j, std::shared_ptr<AnimatorController>& v, LoadContext&) {
        if (j.is_string())
            v = AnimatorController::Get(j.get<std::string>());
        else if (j.is_null())
            v.reset();
    }
    static Json Write(const std::shared_ptr<AnimatorController>& v, SaveContext&) {
        return v ? Json(v->key()) : Json(nullptr);
    }
};

}  // namespace Engine
