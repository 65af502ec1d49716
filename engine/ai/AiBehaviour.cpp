/*
 * Loads behaviour records by key and keeps them in a process-wide cache guarded by a mutex. A
 * lookup checks the key, tries the cache, then asks the installed resolver or, with none set,
 * reads a JSON file. Reflection fills the record's fields, and the codec at the end maps mode
 * names to the enum and back.
 */
#include "engine/ai/AiBehaviour.h"

#include <fstream>
#include <map>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/StaticResets.h"
#include "engine/data/Template.h"

namespace Engine {

void AiBehaviour::Reflect(Reflector<AiBehaviour>& r) {
    r.Field("mode", &AiBehaviour::mode);
    r.Field("walkSpeed", &AiBehaviour::walkSpeed);
    r.Field("runSpeed", &AiBehaviour::runSpeed);
    r.Field("patrolRadius", &AiBehaviour::patrolRadius);
    r.Field("patrolWait", &AiBehaviour::patrolWait);
    r.Field("stopDistance", &AiBehaviour::stopDistance);
    r.Field("aimDistance", &AiBehaviour::aimDistance);
    r.Field("fireAtTarget", &AiBehaviour::fireAtTarget);
    r.Field("hitReactionMinDamage", &AiBehaviour::hitReactionMinDamage);
    r.Field("hitReactionTime", &AiBehaviour::hitReactionTime);
}

namespace {

// Indexed by the enum's value, so the order must match AiBehaviourMode.
constexpr const char* kModeNames[] = {"Idle", "Patrol", "Chase"};

struct BehaviourCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const AiBehaviour>> cache;
    AiBehaviour::Resolver resolver;
};
// Built on first use, so a caller that runs during static initialisation still finds it
// constructed.
BehaviourCache& Cache() {
    static BehaviourCache c;
    return c;
}

// Keys come from data and the console; only plain names reach the file system.
bool PlainKey(const std::string& key) {
    if (key.empty() || key.size() > 64) return false;
    for (char c : key) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::shared_ptr<const AiBehaviour> LoadFile(const std::string& key) {
    std::ifstream in(ContentPath("ai/" + key + ".json"));
    if (!in) {
        EngineLog::Warning("AI behaviour '" + key + "' not found");
        return nullptr;
    }
    // With exceptions turned off, a syntax error gives a discarded value instead of a throw.
    Json j = Json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        EngineLog::Warning("AI behaviour '" + key + "' is not a JSON object");
        return nullptr;
    }
    return AiBehaviour::FromJson(j, key);
}

void ResetResolver() {
    AiBehaviour::SetResolver(nullptr);
}

}  // namespace

TOLVARAN_STATIC_RESET(&ResetResolver);

std::shared_ptr<const AiBehaviour> AiBehaviour::FromJson(const Json& j, const std::string& key) {
    auto behaviour = std::make_shared<AiBehaviour>();
    LoadContext ctx;
    ReadFields(FieldsOf<AiBehaviour>(), behaviour.get(), j, ctx);
    // The key is not a reflected field; it comes from the caller and is what the pointer codec
    // writes on saving.
    behaviour->key = key;
    return behaviour;
}

std::shared_ptr<const AiBehaviour> AiBehaviour::Get(const std::string& key) {
    if (!PlainKey(key)) {
        EngineLog::Warning("AI behaviour key '" + key + "' is not a plain name");
        return nullptr;
    }
    auto& c = Cache();
    Resolver resolver;
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.cache.find(key); it != c.cache.end()) return it->second;
        // Copied out so that the load runs without the lock; a resolver that calls Get itself
        // would otherwise lock the same mutex twice. Two threads that miss together both load, and
        // the later store wins.
        resolver = c.resolver;
    }
    auto behaviour = resolver ? resolver(key) : LoadFile(key);
    // Failures are not cached, so an absent key is tried again at the next call.
    if (behaviour) {
        std::lock_guard lock(c.mutex);
        c.cache[key] = behaviour;
    }
    return behaviour;
}

void AiBehaviour::SetResolver(Resolver resolver) {
    auto& c = Cache();
    std::lock_guard lock(c.mutex);
    c.resolver = std::move(resolver);
    // Entries from the former source are dropped, while pointers already handed out stay valid.
    c.cache.clear();
}

void AiBehaviour::ClearCache() {
    auto& c = Cache();
    std::lock_guard lock(c.mutex);
    c.cache.clear();
}

void JsonCodec<AiBehaviourMode>::Read(const Json& j, AiBehaviourMode& v, LoadContext&) {
    if (!j.is_string()) return;
    const std::string name = j.get<std::string>();
    // An unknown name leaves v as it was, so a freshly made record stays Idle.
    for (int i = 0; i < 3; ++i)
        if (name == kModeNames[i]) v = static_cast<AiBehaviourMode>(i);
}

Json JsonCodec<AiBehaviourMode>::Write(const AiBehaviourMode& v, SaveContext&) {
    return kModeNames[static_cast<int>(v)];
}

}  // namespace Engine
