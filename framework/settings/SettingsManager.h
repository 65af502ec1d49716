#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/settings/BaseSettings.h"

namespace Keltra::Settings {

// Finds the settings records among the initialization scene's additional references, initialises them by
// ascending `order` and then answers lookups by name. Records live for the process.
class SettingsManager {
public:
    static constexpr const char* kDuplicateError =
        "Duplicate settings file, make sure only one .asset of a given BaseSettings class exists, duplicated "
        "settings name: ";

    // Start-up hook (order -2).
    static void Init();
    // Init over an explicit list of asset keys (the hook passes the additional references).
    static void InitWith(const std::vector<std::string>& keys);

    static bool HasSettings(const std::string& settingsName);
    // Null when there is no record of that name.
    static BaseSettings* GetSettings(const std::string& settingsName);
    template <class T>
    static T* GetSettings(const std::string& settingsName) {
        return dynamic_cast<T*>(GetSettings(settingsName));
    }

    // Overwrites the named record's fields from `json` and calls its OnSettingsUpdated; a text that is not
    // JSON, an unknown name or a failure inside the record changes nothing further.
    static void UpdateSettingsInstance(const std::string& settingsName, const std::string& json);
    // Applies every (name, JSON) pair whose name is known, grouped by the record's order, ascending; within
    // one order in the given order.
    static void UpdateSettingsCollectionWithOrder(
        const std::vector<std::pair<std::string, std::string>>& updates);

    static const std::vector<std::shared_ptr<BaseSettings>>& allSettings();
    // Forgets every record (tests).
    static void ResetForTesting();
};

}  // namespace Keltra::Settings
