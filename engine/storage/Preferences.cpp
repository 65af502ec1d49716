/*
 * Forwards the static preference calls to one shared PreferenceStore, opened on first use under
 * the persistent root of that moment. storeMutex guards only the pointer, as the store has its own
 * locks. Callers hold a shared_ptr, so a store dropped or replaced meanwhile lives until the last
 * call on it ends.
 */
#include "engine/storage/Preferences.h"

#include <mutex>

#include "engine/storage/Storage.h"

namespace Engine {

namespace {
std::mutex storeMutex;
std::shared_ptr<PreferenceStore> current;
}  // namespace

std::shared_ptr<PreferenceStore> Preferences::Store() {
    std::lock_guard lock(storeMutex);
    if (!current) current = std::make_shared<PreferenceStore>(Storage::PersistentRoot() / kFileName);
    return current;
}

void Preferences::Reopen() {
    std::lock_guard lock(storeMutex);
    current.reset();
}

void Preferences::UseInMemoryStore() {
    std::lock_guard lock(storeMutex);
    current = std::make_shared<PreferenceStore>();
}

bool Preferences::HasKey(const std::string& key) {
    return Store()->HasKey(key);
}
int32_t Preferences::GetInt(const std::string& key, int32_t defaultValue) {
    return Store()->GetInt(key, defaultValue);
}
float Preferences::GetFloat(const std::string& key, float defaultValue) {
    return Store()->GetFloat(key, defaultValue);
}
std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) {
    return Store()->GetString(key, defaultValue);
}
void Preferences::SetInt(const std::string& key, int32_t value) {
    Store()->SetInt(key, value);
}
void Preferences::SetFloat(const std::string& key, float value) {
    Store()->SetFloat(key, value);
}
void Preferences::SetString(const std::string& key, const std::string& value) {
    Store()->SetString(key, value);
}
void Preferences::DeleteKey(const std::string& key) {
    Store()->DeleteKey(key);
}
void Preferences::DeleteAll() {
    Store()->DeleteAll();
}
bool Preferences::Save() {
    return Store()->Save();
}

// Copies the pointer rather than calling Store(), which would open the file just to find nothing
// changed. The save runs after storeMutex is released, so other preference calls need not wait for
// the disk.
void Preferences::SaveIfChanged() {
    std::shared_ptr<PreferenceStore> store;
    {
        std::lock_guard lock(storeMutex);
        store = current;
    }
    if (store && store->HasUnsavedChanges()) store->Save();
}

}  // namespace Engine
