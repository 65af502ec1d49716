/*
 * Turns a JSON description into a checked state-machine graph and hands out finished controllers
 * by key. FromJson reads parameters first, then for each layer its states, then its transitions,
 * because later parts refer to earlier ones by index. Helpers report bad input by throwing, and
 * FromJson turns any such exception into a log line and a null result. Get sits on top with a
 * cache that shares one controller per key. The name table and the cache are process-wide, each
 * behind its own mutex.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/data/Template.h"

namespace Engine {

namespace {
// Reverse table from hash to name, filled by AnimatorHash and read by AnimatorHashName. Entries
// are not removed in this code, so it grows with the number of distinct names hashed.
struct HashNames {
    std::mutex mutex;
    std::unordered_map<int, std::string> names;
};
// A function-local static is built on first use, so hashing a name during static initialisation of
// another source file still finds a live table.
HashNames& Names() {
    static HashNames n;
    return n;
}
}  // namespace

int AnimatorHash(std::string_view name) {
    uint32_t h = 2166136261u;
    // Bytes are taken as unsigned char. A plain char may be signed, and a byte above 127 would
    // then sign-extend and change the hash between platforms.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    const int hash = static_cast<int>(h);
    auto& n = Names();
    std::lock_guard lock(n.mutex);
    // The first name to reach a hash keeps it. If two names collide, AnimatorHashName reports the
    // earlier one for both. Checking first also avoids building a string for names already known.
    if (!n.names.count(hash)) n.names.emplace(hash, std::string(name));
    return hash;
}

// Returns a copy, so the caller's text does not depend on the table after the lock is released.
std::string AnimatorHashName(int hash) {
    auto& n = Names();
    std::lock_guard lock(n.mutex);
    auto it = n.names.find(hash);
    return it == n.names.end() ? std::to_string(hash) : it->second;
}

Vector3 AnimatorState::RootPositionAt(float seconds) const {
    if (rootMotion.empty()) return Vector3::zero();
    // The two end checks also guard the search below: strictly between the first and last key,
    // upper_bound can return neither begin nor end, so both next and next - 1 are real keys.
    if (seconds <= rootMotion.front().time) return rootMotion.front().position;
    if (seconds >= rootMotion.back().time) return rootMotion.back().position;
    // Finds the first key later than `seconds`. With keys at 0, 1 and 3 and seconds = 1.5, b is
    // the key at 3, a the key at 1, and u = 0.5 / 2 = 0.25. If two keys share a time, the later
    // one in the list is used from that moment on, which gives a jump.
    auto next = std::upper_bound(rootMotion.begin(), rootMotion.end(), seconds,
                                 [](float t, const RootMotionKey& k) { return t < k.time; });
    const RootMotionKey& b = *next;
    const RootMotionKey& a = *(next - 1);
    const float span = b.time - a.time;
    const float u = span > 0 ? (seconds - a.time) / span : 1.0f;
    return Vector3::LerpUnclamped(a.position, b.position, u);
}

// Linear search that returns an index, or -1. The loader stores these indices in states and
// conditions, so the order of parameters_ must not change after loading.
int AnimatorController::FindParameter(int nameHash) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].nameHash == nameHash) return static_cast<int>(i);
    return -1;
}

// An out-of-range layer gives -1, the same answer as an unknown state, so callers cannot tell the
// two apart from the result.
int AnimatorController::FindState(int layer, int nameHash) const {
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return -1;
    const auto& states = layers_[layer].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].nameHash == nameHash) return static_cast<int>(i);
    return -1;
}

namespace {

// Being noreturn lets the parsers below end in Fail without a return value. The exception is
// caught at the end of FromJson, which adds the controller's key to the message.
[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what);
}

std::string RequireString(const Json& j, const char* field, const std::string& where) {
    auto it = j.find(field);
    if (it == j.end() || !it->is_string() || it->get<std::string>().empty())
        Fail(where + ": '" + field + "' must be a non-empty string");
    return it->get<std::string>();
}

// Only a missing field gives the fallback; a field of the wrong type is an error. The finite check
// runs after narrowing to float, so a number such as 1e39, valid in JSON but too large for a
// float, is rejected too.
float NumberOr(const Json& j, const char* field, float fallback, const std::string& where) {
    auto it = j.find(field);
    if (it == j.end()) return fallback;
    if (!it->is_number()) Fail(where + ": '" + field + "' must be a number");
    float v = it->get<float>();
    if (!std::isfinite(v)) Fail(where + ": '" + field + "' must be finite");
    return v;
}

AnimatorParameterType ParseType(const std::string& s, const std::string& where) {
    if (s == "Float") return AnimatorParameterType::Float;
    if (s == "Int") return AnimatorParameterType::Int;
    if (s == "Bool") return AnimatorParameterType::Bool;
    if (s == "Trigger") return AnimatorParameterType::Trigger;
    Fail(where + ": unknown parameter type '" + s + "'");
}

AnimatorConditionMode ParseMode(const std::string& s, const std::string& where) {
    if (s == "If") return AnimatorConditionMode::If;
    if (s == "IfNot") return AnimatorConditionMode::IfNot;
    if (s == "Greater") return AnimatorConditionMode::Greater;
    if (s == "Less") return AnimatorConditionMode::Less;
    if (s == "Equals") return AnimatorConditionMode::Equals;
    if (s == "NotEqual") return AnimatorConditionMode::NotEqual;
    Fail(where + ": unknown condition mode '" + s + "'");
}

// Decides which tests make sense for which parameter type. A trigger can only be tested with If,
// and a float only with Greater or Less, so exact equality is left to ints.
bool ModeFits(AnimatorConditionMode mode, AnimatorParameterType type) {
    switch (mode) {
        case AnimatorConditionMode::If:
            return type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
        case AnimatorConditionMode::IfNot:
            return type == AnimatorParameterType::Bool;
        case AnimatorConditionMode::Greater:
        case AnimatorConditionMode::Less:
            return type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
        case AnimatorConditionMode::Equals:
        case AnimatorConditionMode::NotEqual:
            return type == AnimatorParameterType::Int;
    }
    return false;
}

// Returns a reference either into `j` or to the shared static empty array, so callers can loop
// without a copy. The result is valid only as long as `j` is. A field that is present but not an
// array, null included, is an error.
const Json& ArrayOrEmpty(const Json& j, const char* field, const std::string& where) {
    static const Json empty = Json::array();
    auto it = j.find(field);
    if (it == j.end()) return empty;
    if (!it->is_array()) Fail(where + ": '" + field + "' must be an array");
    return *it;
}

}  // namespace

// Builds into a local controller and returns it only when everything has passed, so a caller gets
// a complete controller or null. Names already hashed stay in the name table even when loading
// fails.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const Json& j, const std::string& key) {
    auto c = std::make_shared<AnimatorController>();
    c->key_ = key;
    try {
        if (!j.is_object()) Fail("the description must be an object");
        for (const Json& pj : ArrayOrEmpty(j, "parameters", "parameters")) {
            AnimatorParameter p;
            p.name = RequireString(pj, "name", "parameter");
            const std::string where = "parameter '" + p.name + "'";
            p.nameHash = AnimatorHash(p.name);
            p.type = ParseType(RequireString(pj, "type", where), where);
            // The comparison is by hash, so two different names that collide are refused as well.
            // Lookups by hash therefore have a single answer.
            if (c->FindParameter(p.nameHash) >= 0) Fail(where + " is declared twice");
            // The default must suit the type. An int default passes through float and is cut
            // towards zero, so 2.7 becomes 2. A trigger has no branch here, so giving it any
            // default fails.
            if (auto d = pj.find("default"); d != pj.end()) {
                if (p.type == AnimatorParameterType::Float)
                    p.defaultFloat = NumberOr(pj, "default", 0, where);
                else if (p.type == AnimatorParameterType::Int)
                    p.defaultInt = static_cast<int>(NumberOr(pj, "default", 0, where));
                else if (p.type == AnimatorParameterType::Bool && d->is_boolean())
                    p.defaultBool = d->get<bool>();
                else
                    Fail(where + ": unsupported default value");
            }
            c->parameters_.push_back(std::move(p));
        }

        const Json& layers = ArrayOrEmpty(j, "layers", "layers");
        if (layers.empty()) Fail("at least one layer is needed");
        for (const Json& lj : layers) {
            AnimatorLayer layer;
            layer.name = RequireString(lj, "name", "layer");
            const std::string lwhere = "layer '" + layer.name + "'";
            for (const Json& sj : ArrayOrEmpty(lj, "states", lwhere)) {
                AnimatorState s;
                s.name = RequireString(sj, "name", lwhere + " state");
                const std::string where = lwhere + " state '" + s.name + "'";
                s.nameHash = AnimatorHash(s.name);
                for (const auto& other : layer.states)
                    if (other.nameHash == s.nameHash) Fail(where + " is declared twice");
                s.length = NumberOr(sj, "length", 1, where);
                if (s.length <= 0) Fail(where + ": 'length' must be above 0");
                s.speed = NumberOr(sj, "speed", 1, where);
                if (s.speed < 0) Fail(where + ": 'speed' must not be negative");
                // Unlike the numbers above, a value that is not a boolean is not an error here; it
                // reads as false.
                if (auto it = sj.find("loop"); it != sj.end()) s.loop = it->is_boolean() && it->get<bool>();
                if (sj.contains("speedParameter")) {
                    const std::string name = RequireString(sj, "speedParameter", where);
                    // Parameters are complete by now, so the name can be turned into an index at
                    // once. The range test comes first because -1 must not reach the parameters_
                    // lookup.
                    s.speedParameter = c->FindParameter(AnimatorHash(name));
                    if (s.speedParameter < 0 ||
                        c->parameters_[s.speedParameter].type != AnimatorParameterType::Float)
                        Fail(where + ": speed parameter '" + name + "' is not a float parameter");
                }
                for (const Json& ej : ArrayOrEmpty(sj, "events", where)) {
                    AnimationEvent e;
                    e.function = RequireString(ej, "function", where + " event");
                    e.time = NumberOr(ej, "time", 0, where + " event '" + e.function + "'");
                    // Event times are fractions of the clip, while root motion keys below are in
                    // seconds. In a clip of length 2, an event at 0.5 and a key at 1.0 mark the
                    // same moment.
                    if (e.time < 0 || e.time > 1)
                        Fail(where + " event '" + e.function + "': time must be in [0, 1]");
                    s.events.push_back(std::move(e));
                }
                // Stable, so events with equal times keep the order in which they were written.
                std::stable_sort(
                    s.events.begin(), s.events.end(),
                    [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
                for (const Json& kj : ArrayOrEmpty(sj, "rootMotion", where)) {
                    RootMotionKey k;
                    k.time = NumberOr(kj, "time", 0, where + " root motion");
                    if (k.time < 0 || k.time > s.length) Fail(where + ": root motion key outside the clip");
                    auto pos = kj.find("position");
                    if (pos == kj.end() || !pos->is_array() || pos->size() != 3)
                        Fail(where + ": root motion key needs a 'position' of three numbers");
                    k.position = {(*pos)[0].get<float>(), (*pos)[1].get<float>(), (*pos)[2].get<float>()};
                    s.rootMotion.push_back(k);
                }
                // RootPositionAt does a binary search over these keys and needs them in time
                // order. Stability decides which of two keys with the same time comes last and so
                // wins.
                std::stable_sort(
                    s.rootMotion.begin(), s.rootMotion.end(),
                    [](const RootMotionKey& a, const RootMotionKey& b) { return a.time < b.time; });
                layer.states.push_back(std::move(s));
            }
            // This also makes the initial defaultState of 0 a valid index when the description
            // does not name one.
            if (layer.states.empty()) Fail(lwhere + " has no states");

            // Turns a state name into its index in the layer being built. It must run after all
            // states are read and before `layer` is moved into the controller, since it captures
            // `layer` by reference. An unknown name throws, so the result needs no check.
            auto stateIndex = [&](const std::string& name, const std::string& where) {
                for (size_t i = 0; i < layer.states.size(); ++i)
                    if (layer.states[i].name == name) return static_cast<int>(i);
                Fail(where + ": no state '" + name + "' in " + lwhere);
            };
            if (lj.contains("defaultState"))
                layer.defaultState = stateIndex(RequireString(lj, "defaultState", lwhere), lwhere);

            for (const Json& tj : ArrayOrEmpty(lj, "transitions", lwhere)) {
                const std::string from = RequireString(tj, "from", lwhere + " transition");
                const std::string to = RequireString(tj, "to", lwhere + " transition");
                const std::string where = lwhere + " transition '" + from + "' -> '" + to + "'";
                AnimatorTransition t;
                t.destination = stateIndex(to, where);
                // The presence of the field is what turns the exit time on. Only negative values
                // are refused, so a value above 1 is accepted.
                if (tj.contains("exitTime")) {
                    t.hasExitTime = true;
                    t.exitTime = NumberOr(tj, "exitTime", 1, where);
                    if (t.exitTime < 0) Fail(where + ": 'exitTime' must not be negative");
                }
                if (auto it = tj.find("canTransitionToSelf"); it != tj.end())
                    t.canTransitionToSelf = it->is_boolean() && it->get<bool>();
                for (const Json& cj : ArrayOrEmpty(tj, "conditions", where)) {
                    const std::string pname = RequireString(cj, "parameter", where + " condition");
                    AnimatorCondition cond;
                    cond.parameter = c->FindParameter(AnimatorHash(pname));
                    if (cond.parameter < 0) Fail(where + ": unknown parameter '" + pname + "'");
                    const auto type = c->parameters_[cond.parameter].type;
                    cond.mode = ParseMode(RequireString(cj, "mode", where + " condition"), where);
                    if (!ModeFits(cond.mode, type))
                        Fail(where + ": condition mode does not fit parameter '" + pname + "'");
                    // Held as a float for int parameters as well, and read even for If and IfNot;
                    // 0 when absent.
                    cond.threshold = NumberOr(cj, "threshold", 0, where);
                    t.conditions.push_back(cond);
                }
                // Without a condition or an exit time a transition would be taken every frame.
                if (t.conditions.empty() && !t.hasExitTime)
                    Fail(where + " has neither conditions nor an exit time");
                // "Any State" is a reserved source name, matched before the state list is
                // searched. Such a transition has no single source state for an exit time to be
                // measured against, hence the check.
                if (from == "Any State") {
                    if (t.hasExitTime) Fail(where + ": a transition from any state cannot have an exit time");
                    layer.anyStateTransitions.push_back(std::move(t));
                } else {
                    layer.states[stateIndex(from, where)].transitions.push_back(std::move(t));
                }
            }
            // Names are stored as written, without checking here that a behaviour is registered
            // under them.
            for (const Json& bj : ArrayOrEmpty(lj, "behaviours", lwhere)) {
                if (!bj.is_string()) Fail(lwhere + ": behaviours are listed by name");
                layer.behaviours.push_back(bj.get<std::string>());
            }
            c->layers_.push_back(std::move(layer));
        }
    } catch (const std::exception& e) {
        EngineLog::Error("Animator controller '" + key + "' is invalid: " + e.what());
        return nullptr;
    }
    return c;
}

std::shared_ptr<AnimatorController> AnimatorController::LoadFile(const std::string& path,
                                                                 const std::string& key) {
    std::ifstream in(path);
    if (!in) {
        EngineLog::Error("Animator controller file not found: " + path);
        return nullptr;
    }
    Json j;
    try {
        // The parse has its own try block because the one in FromJson covers only the contents,
        // not the syntax.
        j = Json::parse(in);
    } catch (const std::exception& e) {
        EngineLog::Error("Animator controller file '" + path + "' is not valid JSON: " + e.what());
        return nullptr;
    }
    // Without a key the path takes its place, so log messages and saved references still have
    // something to name.
    return FromJson(j, key.empty() ? path : key);
}

namespace {
struct ControllerCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<AnimatorController>> cache;
    AnimatorController::Resolver resolver;
};
ControllerCache& Cache() {
    static ControllerCache c;
    return c;
}
}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::Get(const std::string& key) {
    auto& c = Cache();
    // The resolver is copied under the lock and called outside it. The mutex is not recursive, so
    // a resolver that itself calls Get or SetResolver would otherwise lock it twice.
    AnimatorController::Resolver resolver;
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.cache.find(key); it != c.cache.end()) return it->second;
        resolver = c.resolver;
    }
    auto controller = resolver ? resolver(key) : LoadFile(ContentPath("anim/" + key + ".json"), key);
    // Failures are not cached, so the next Get for the same key tries to load again.
    if (controller) {
        std::lock_guard lock(c.mutex);
        c.cache[key] = controller;
    }
    return controller;
}

void AnimatorController::SetResolver(Resolver resolver) {
    auto& c = Cache();
    std::lock_guard lock(c.mutex);
    c.resolver = std::move(resolver);
    // Cached entries came from the previous resolver and would hide the new one. Controllers
    // already handed out live on through their shared pointers.
    c.cache.clear();
}

void AnimatorController::ClearCache() {
    auto& c = Cache();
    std::lock_guard lock(c.mutex);
    c.cache.clear();
}

}  // namespace Engine
