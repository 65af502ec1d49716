/*
 * Loads settings records by asset key, initialises them in ascending order and then builds the
 * name lookup that the getters and updates use. State owns the records through allSettings, and
 * namedSettings points into them, so the two are filled and cleared together. Updates go by name,
 * parse the JSON text and let the record overwrite its own fields.
 */
#include "framework/settings/SettingsManager.h"

#include <exception>
#include <map>
#include <unordered_map>

#include "engine/core/StaticResets.h"
#include "framework/initialization/AdditionalReferencesHolder.h"
#include "framework/logs/Log.h"
#include "framework/settings/SettingsTypes.h"

namespace Keltra::Settings {

namespace {

const Keltra::Logs::Log log("SettingsManager");

struct State {
    std::vector<std::shared_ptr<BaseSettings>> allSettings;
    // Plain pointers into allSettings; they are valid as long as the records there are kept.
    std::unordered_map<std::string, BaseSettings*> namedSettings;
};

State& S() {
    static State state;
    return state;
}

}  // namespace

void SettingsManager::Init() {
    std::vector<std::string> keys;
    for (const Engine::AssetRef& ref : Initialization::AdditionalReferencesHolder::GetAdditionalReferences())
        keys.push_back(ref.key);
    InitWith(keys);
}

void SettingsManager::InitWith(const std::vector<std::string>& keys) {
    State& s = S();
    s.allSettings.clear();
    s.namedSettings.clear();
    // std::map walks its keys in ascending order, which gives the initialisation order; records of
    // equal order keep the order of their asset keys.
    std::map<int32_t, std::vector<BaseSettings*>> groups;
    for (const std::string& key : keys) {
        std::shared_ptr<BaseSettings> record = key.empty() ? nullptr : SettingsTypes::Load(key);
        if (!record) continue;
        // The plain pointer is taken before the shared one is moved away on the next line.
        groups[record->order].push_back(record.get());
        s.allSettings.push_back(std::move(record));
    }
    // One record that fails to initialise must not keep the others, or the lookup, from being set up.
    for (auto& [order, records] : groups) {
        for (BaseSettings* record : records) {
            try {
                // The name lookup is still empty at this point, so an Init cannot find other
                // records through GetSettings. A record whose Init throws is logged but stays in
                // the list and the lookup.
                record->Init();
            } catch (const std::exception& e) {
                log.Error("'" + record->name + "' failed to initialise: " + e.what(), "Init");
            } catch (...) {
                log.Error("'" + record->name + "' failed to initialise", "Init");
            }
        }
    }
    s.namedSettings.reserve(s.allSettings.size());
    for (const auto& record : s.allSettings) {
        // emplace keeps the first record of a name. A later duplicate has been initialised and
        // stays in allSettings, but cannot be found by name.
        if (!s.namedSettings.emplace(record->name, record.get()).second)
            log.Error(std::string(kDuplicateError) + record->name, "Init");
    }
}

bool SettingsManager::HasSettings(const std::string& settingsName) {
    return GetSettings(settingsName) != nullptr;
}

BaseSettings* SettingsManager::GetSettings(const std::string& settingsName) {
    State& s = S();
    auto it = s.namedSettings.find(settingsName);
    return it == s.namedSettings.end() ? nullptr : it->second;
}

void SettingsManager::UpdateSettingsInstance(const std::string& settingsName, const std::string& json) {
    BaseSettings* record = GetSettings(settingsName);
    if (!record) return;
    try {
        // With exceptions switched off, a text that does not parse gives a discarded value, which
        // is not an object and ends the update below.
        Engine::Json parsed = Engine::Json::parse(json, nullptr, false);
        if (!parsed.is_object()) return;
        record->OverwriteFromJson(parsed);
        record->OnSettingsUpdated();
    } catch (const std::exception&) {
        // A record that cannot take the update keeps what it has; the caller goes on with the next one.
    }
}

void SettingsManager::UpdateSettingsCollectionWithOrder(
    const std::vector<std::pair<std::string, std::string>>& updates) {
    // Holds pointers into `updates`, which outlives this call's use of them.
    std::map<int32_t, std::vector<const std::pair<std::string, std::string>*>> groups;
    for (const auto& update : updates) {
        // The order is read before any update is applied, so an update that changes a record's
        // order does not rearrange this batch. Unknown names are dropped here.
        if (BaseSettings* record = GetSettings(update.first)) groups[record->order].push_back(&update);
    }
    for (auto& [order, group] : groups)
        for (const auto* update : group) UpdateSettingsInstance(update->first, update->second);
}

const std::vector<std::shared_ptr<BaseSettings>>& SettingsManager::allSettings() {
    return S().allSettings;
}

void SettingsManager::ResetForTesting() {
    State& s = S();
    s.allSettings.clear();
    s.namedSettings.clear();
}
TOLVARAN_STATIC_RESET(&SettingsManager::ResetForTesting);

}  // namespace Keltra::Settings
