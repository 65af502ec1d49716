#pragma once
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/globalconfig/ConfigEntry.h"

namespace Keltra::GlobalConfigs {

// The process-wide store of named, typed, live configuration values ("ScreenHelper.FadeTime"). Names marked
// saved are written to "GlobalConfig/savedGlobalConfigs.txt" under the persistent root and read back at the
// next start. Records are name, U+001F, type name, U+001F, value text, U+001E.
//
//     auto fade = GlobalConfig::Get<float>("ScreenHelper.FadeTime", 1.0f);   // keep the entry
//     float seconds = fade->value;                                           // read it live
//     GlobalConfig::Set<float>("SoundManager.MasterVolume", 0.5f);
//     GlobalConfig::SaveConfigs();                                           // debounced write
//
// Values may be read from any thread. The maps are guarded by one lock; saves run on a worker task one second
// after the first request, and pending saves are written at once when the application pauses or quits.
class GlobalConfig {
public:
    static constexpr const char* kConfigFolder = "GlobalConfig";
    static constexpr const char* kConfigFileName = "savedGlobalConfigs.txt";
    static constexpr char kConfigSeparator = '\x1e';
    static constexpr char kConfigMemberSeparator = '\x1f';
    static constexpr int kSaveDelayMilliseconds = 1000;
    static constexpr const char* kCastError =
        "A ConfigEntry cast failed - an already existing config with that name has a different type.\n"
        "Get as appropriate type or Keltra->Clear Global Config to reset - resetting will not fix mixing "
        "Get<type>() with different types";

    // Start-up hook (order -2): makes the folder, points the store at its file and loads it.
    static void Init();

    static bool ContainsConfig(const std::string& configName);

    // The entry of the name, created with `defaultValue` (not saved) when there is none. When the name holds
    // another type, the cast error is logged and a detached entry holding `defaultValue` is returned: it
    // belongs to the caller alone and is never stored.
    template <ConfigValueType T>
    static std::shared_ptr<ConfigEntry<T>> Get(const std::string& configName,
                                               std::type_identity_t<T> defaultValue = T{}) {
        bool created = false;
        auto entry = FindOrAdd(
            configName, [&] { return std::make_shared<ConfigEntry<T>>(defaultValue); }, created);
        if (auto typed = std::dynamic_pointer_cast<ConfigEntry<T>>(entry)) return typed;
        LogCastError("Get");
        return std::make_shared<ConfigEntry<T>>(std::move(defaultValue));
    }

    // Stores `value` in the entry of the name (marking it saved when `isSaved`). A missing name gets a new
    // entry when `autoCreate`, which is not marked saved whatever `isSaved` says. An entry of another type is
    // left as it is (the cast error is logged). Does not save.
    template <ConfigValueType T>
    static void Set(const std::string& configName, std::type_identity_t<T> value, bool isSaved = false,
                    bool autoCreate = true) {
        std::shared_ptr<ConfigEntryBase> entry;
        if (autoCreate) {
            bool created = false;
            entry = FindOrAdd(
                configName, [&] { return std::make_shared<ConfigEntry<T>>(value); }, created);
            if (created) return;
        } else {
            entry = Find(configName);
            if (!entry) return;
        }
        auto typed = std::dynamic_pointer_cast<ConfigEntry<T>>(entry);
        if (!typed) LogCastError("Set");
        if (isSaved) SetConfigSaved(configName, true);
        if (typed) typed->value = std::move(value);
    }

    static void SetConfigSaved(const std::string& configName, bool isSaved);
    // Converts `value` to the type of the existing entry and stores it; on a worker task when `threaded`.
    static void SetReflected(const std::string& configName, const std::string& value, bool threaded = true);

    // Reads the saved file (on a worker task when `async`). A malformed file is deleted after the records
    // before the fault were applied.
    static void LoadConfigs(bool async = true);
    // Asks for the saved values to be written: one write a second after the first request of a burst, plus
    // one more for requests that come after the running save collected its records.
    static void SaveConfigs();
    // Blocks until the running save, if any, has written its file.
    static void WaitForSave();
    // Writes a pending save now instead of after its delay, and waits for it (pause and quit).
    static void FlushPendingSave();

    // Developer-console commands: config.load, config.save, config.set NAME VALUE, config.get NAME.
    static void OnGlobalConfigLoad(const std::vector<std::string>& args);
    static void OnGlobalConfigSave(const std::vector<std::string>& args);
    static void OnGlobalConfigSet(const std::vector<std::string>& args);
    static void OnGlobalConfigGet(const std::vector<std::string>& args);

    // The saved file, relative to the persistent storage root.
    static std::string ConfigSaveFile();
    // Empties the store and forgets the file, as at process start (tests).
    static void ResetForTesting();
    // Called on the writer's worker after it collected its records and before it writes them (tests).
    static void SetAfterCollectHookForTesting(std::function<void()> hook);

private:
    static std::shared_ptr<ConfigEntryBase> Find(const std::string& configName);
    static std::shared_ptr<ConfigEntryBase> FindOrAdd(
        const std::string& configName, const std::function<std::shared_ptr<ConfigEntryBase>()>& make,
        bool& created);
    static void LogCastError(const char* method);
    static void ReadSavedFile();
    static bool ApplyText(const std::string& configName, const std::string& value, std::string& error);
};

}  // namespace Keltra::GlobalConfigs
