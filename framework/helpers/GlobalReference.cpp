/*
 * Maps string keys to weak object handles in one process-wide table without a lock. Removing an
 * entry is up to the callers: a destroyed object leaves its key behind, and lookups then give
 * null.
 */
#include "framework/helpers/GlobalReference.h"

#include <unordered_map>

#include "engine/core/StaticResets.h"

namespace Keltra::GlobalReferences {

namespace {

std::unordered_map<std::string, Engine::Handle<Engine::Object>>& References() {
    static std::unordered_map<std::string, Engine::Handle<Engine::Object>> references = [] {
        std::unordered_map<std::string, Engine::Handle<Engine::Object>> m;
        m.reserve(5);
        return m;
    }();
    return references;
}

}  // namespace

// Tells whether the key is taken, not whether its object still lives; GetReference answers that.
bool GlobalReference::HasReference(const std::string& key) {
    return References().count(key) != 0;
}

// A key whose object was destroyed still counts as taken and is refused here.
// UpdateOrRegisterReference replaces it.
bool GlobalReference::RegisterReference(const std::string& key, Engine::Object* value) {
    return References().emplace(key, Engine::Handle<Engine::Object>(value)).second;
}

void GlobalReference::UpdateOrRegisterReference(const std::string& key, Engine::Object* value) {
    References()[key] = Engine::Handle<Engine::Object>(value);
}

bool GlobalReference::UnRegisterReference(const std::string& key) {
    return References().erase(key) != 0;
}

// `value` is overwritten on failure too, so a caller's earlier pointer does not survive a miss.
bool GlobalReference::GetReference(const std::string& key, Engine::Object*& value) {
    auto it = References().find(key);
    value = it == References().end() ? nullptr : it->second.Get();
    return value != nullptr;
}

void GlobalReference::ResetForTesting() {
    References().clear();
}
TOLVARAN_STATIC_RESET(&GlobalReference::ResetForTesting);

}  // namespace Keltra::GlobalReferences
