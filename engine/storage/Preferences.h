#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/storage/PreferenceStore.h"

namespace Engine {

// The application's preference store: the file "preferences.json" under the persistent root, opened at first
// use. Unsaved changes are written when the application pauses or quits (see Storage::InstallFlushHost).
class Preferences {
public:
    static bool HasKey(const std::string& key);
    static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int32_t value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static bool Save();
    // Saves only a store that is open and has changes.
    static void SaveIfChanged();

    static constexpr const char* kFileName = "preferences.json";
    static std::shared_ptr<PreferenceStore> Store();
    // Drops the open store without saving; the next use opens the file again (a restart, or a new root).
    static void Reopen();
    // Replaces the store with one that lives in memory only.
    static void UseInMemoryStore();
};

}  // namespace Engine
