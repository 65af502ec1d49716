#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/data/Reflect.h"

namespace Engine {

// What an AI character does with its time: stand, walk a patrol round its home, or hunt its target.
enum class AiBehaviourMode { Idle, Patrol, Chase };

// A behaviour as data (content/ai/KEY.json). Passive behaviours idle or patrol; the aggressive one chases
// the current target, faces and aims at it, fires in range and sight, and flinches when hit.
struct AiBehaviour {
    std::string key;
    AiBehaviourMode mode = AiBehaviourMode::Idle;
    // Ground speeds (units/s) while walking a patrol and while chasing.
    float walkSpeed = 1.6f;
    float runSpeed = 4.5f;
    // Patrol: points drawn (from the seeded generator) within this radius of where the character started,
    // and the rest at each point.
    float patrolRadius = 8.0f;
    float patrolWait = 2.0f;
    // Chase: close in until this near to the target (and in sight), then stand and shoot.
    float stopDistance = 8.0f;
    // Chase: aim and fire once the target is this near.
    float aimDistance = 30.0f;
    bool fireAtTarget = true;
    // Hits of at least this value make the character flinch for `hitReactionTime` seconds.
    int hitReactionMinDamage = 1;
    float hitReactionTime = 0.4f;

    static void Reflect(Reflector<AiBehaviour>& r);

    using Resolver = std::function<std::shared_ptr<const AiBehaviour>(const std::string& key)>;
    // The behaviour of a key, read once from content/ai and cached; null (and a log line) when the key is
    // unknown, malformed or not a plain name.
    static std::shared_ptr<const AiBehaviour> Get(const std::string& key);
    static std::shared_ptr<const AiBehaviour> FromJson(const Json& j, const std::string& key);
    // Tests hand in behaviours without files; an empty resolver goes back to content/ai.
    static void SetResolver(Resolver resolver);
    static void ClearCache();
};

template <>
struct JsonCodec<AiBehaviourMode> {
    static void Read(const Json& j, AiBehaviourMode& v, LoadContext&);
    static Json Write(const AiBehaviourMode& v, SaveContext&);
};

// Behaviours are referenced from data by key.
template <>
struct JsonCodec<std::shared_ptr<const AiBehaviour>> {
    static void Read(const Json& j, std::shared_ptr<const AiBehaviour>& v, LoadContext&) {
        if (j.is_string())
            v = AiBehaviour::Get(j.get<std::string>());
        else if (j.is_null())
            v.reset();
    }
    static Json Write(const std::shared_ptr<const AiBehaviour>& v, SaveContext&) {
        return v ? Json(v->key) : Json(nullptr);
    }
};

}  // namespace Engine
