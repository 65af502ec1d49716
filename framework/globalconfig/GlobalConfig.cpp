/*
 * Keeps named int, float and string values in one locked map and stores the ones marked saved in a
 * text file. Init points the store at its file and loads it before returning, so the path has to
 * be set first. Loading splits the text into records, builds an entry from each and merges it into
 * the map. Saving goes through a debounced saver that calls CollectSave under the state lock and
 * then runs the write it returns. Lookups hand out shared pointers, so callers keep reading an
 * entry without going through the map again.
 */
#include "framework/globalconfig/GlobalConfig.h"

#include <exception>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/StaticResets.h"
#include "engine/storage/Storage.h"
#include "engine/tasks/CancellationSource.h"
#include "engine/tasks/Tasks.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"
#include "framework/storage/DebouncedSave.h"
#include "framework/storage/FileStorage.h"

namespace Keltra::GlobalConfigs {

using Keltra::Storage::Files::FileStorage;

namespace {

const Keltra::Logs::Log log("GlobalConfig");

// Runs under the state lock: the saved records as they are now, and the write that stores them.
std::function<void()> CollectSave();

// The mutex guards the maps, the saved names and the path, and the saver shares it. It is not
// recursive, so a method that holds it must not call another one that locks.
struct State {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<ConfigEntryBase>> configs = [] {
        std::unordered_map<std::string, std::shared_ptr<ConfigEntryBase>> m;
        m.reserve(10);
        return m;
    }();
    // Saved names in the order they were marked, which is the order of the records in the file.
    std::vector<std::string> savedOrder;
    // The same names as savedOrder, for a quick duplicate test. Both change together: a name in
    // one but not in the other would be lost from the file or written twice.
    std::unordered_set<std::string> savedEntries;
    // A bare file name until Init puts the folder in front of it.
    std::string configSaveFile = GlobalConfig::kConfigFileName;

    // Declared after the mutex because members are built in declaration order and the saver takes
    // a reference to it. Request and ResetLocked are called with the lock held, Wait and Flush
    // without it.
    Storage::DebouncedSave saver{mutex, [] { return GlobalConfig::kSaveDelayMilliseconds; }, &CollectSave,
                                 [](const std::exception& e) { log.Exception(e, "SaveConfigs"); }};
    // Zero means that no flush handler has been added yet.
    int flushToken = 0;
};

// Built on first use, so code that runs during static initialisation can already reach the store.
State& S() {
    static State state;
    return state;
}

// Empty parts are kept, and the result has at least one part. "a,b," split at ',' gives "a", "b"
// and "". An empty string value therefore still yields its third field, and a file ending in a
// separator yields one empty last piece.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Matches the type name exactly and returns an entry with a default value, to be filled by
// FromText. An unknown name gives null, which the reader treats as a damaged record.
std::shared_ptr<ConfigEntryBase> MakeEntry(const std::string& typeName) {
    if (typeName == ConfigType<int32_t>::kName) return std::make_shared<ConfigEntry<int32_t>>();
    if (typeName == ConfigType<float>::kName) return std::make_shared<ConfigEntry<float>>();
    if (typeName == ConfigType<std::string>::kName) return std::make_shared<ConfigEntry<std::string>>();
    return nullptr;
}

bool HasSeparator(const std::string& text) {
    return text.find(GlobalConfig::kConfigSeparator) != std::string::npos ||
           text.find(GlobalConfig::kConfigMemberSeparator) != std::string::npos;
}

}  // namespace

void GlobalConfig::Init() {
    FileStorage::CreateDirectory(kConfigFolder);
    {
        // The lock ends with this block: LoadConfigs below runs on this same thread and takes it
        // again.
        State& s = S();
        std::lock_guard lock(s.mutex);
        s.configSaveFile = std::string(kConfigFolder) + "/" + kConfigFileName;
        // Keeps a second Init from adding the handler twice.
        if (s.flushToken == 0)
            s.flushToken = Engine::Storage::AddFlushHandler(&GlobalConfig::FlushPendingSave);
    }
    Engine::Storage::InstallFlushHost();
#ifndef TOLVARAN_RELEASE
    using Keltra::Commands::CommandConsole;
    CommandConsole::RegisterCommand("config.load", &GlobalConfig::OnGlobalConfigLoad, "config.load");
    CommandConsole::RegisterCommand("config.save", &GlobalConfig::OnGlobalConfigSave, "config.save");
    CommandConsole::RegisterCommand("config.set", &GlobalConfig::OnGlobalConfigSet, "config.set NAME VALUE");
    CommandConsole::RegisterCommand("config.get", &GlobalConfig::OnGlobalConfigGet, "config.get NAME");
#endif
    // Loaded at once rather than on a worker: the values are in place before any hook after this one runs.
    LoadConfigs(false);
}

std::string GlobalConfig::ConfigSaveFile() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.configSaveFile;
}

bool GlobalConfig::ContainsConfig(const std::string& configName) {
    return Find(configName) != nullptr;
}

// The returned pointer shares ownership, so the entry stays valid after the lock is released and
// even after the store is emptied.
std::shared_ptr<ConfigEntryBase> GlobalConfig::Find(const std::string& configName) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.configs.find(configName);
    return it == s.configs.end() ? nullptr : it->second;
}

// Lookup and insertion happen under one lock, so two threads asking for the same missing name get
// the same entry. `make` runs under that lock and must not call back into the store. An entry
// found here may be of another type than the caller wants, so callers cast it.
std::shared_ptr<ConfigEntryBase> GlobalConfig::FindOrAdd(
    const std::string& configName, const std::function<std::shared_ptr<ConfigEntryBase>()>& make,
    bool& created) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.configs.find(configName);
    created = it == s.configs.end();
    if (!created) return it->second;
    auto entry = make();
    s.configs.emplace(configName, entry);
    return entry;
}

void GlobalConfig::LogCastError(const char* method) {
    log.Error(kCastError, method);
}

// The order list is touched only when the set really changed, so marking a name twice neither
// duplicates it nor moves it. The name needs no entry yet; CollectSave passes over names without
// one.
void GlobalConfig::SetConfigSaved(const std::string& configName, bool isSaved) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (isSaved) {
        if (s.savedEntries.insert(configName).second) s.savedOrder.push_back(configName);
    } else if (s.savedEntries.erase(configName)) {
        std::erase(s.savedOrder, configName);
    }
}

// Changes an existing entry only: it neither creates one nor marks it saved. `error` is written
// only on failure.
bool GlobalConfig::ApplyText(const std::string& configName, const std::string& value, std::string& error) {
    auto entry = Find(configName);
    if (!entry) {
        error = "no config named '" + configName + "'";
        return false;
    }
    if (!entry->FromText(value)) {
        error = "'" + value + "' is not a " + entry->TypeName() + " for '" + configName + "'";
        return false;
    }
    return true;
}

void GlobalConfig::SetReflected(const std::string& configName, const std::string& value, bool threaded) {
    // Captures copies, since the task may run after the caller's strings are gone.
    auto apply = [configName, value] {
        std::string error;
        // An unknown name is dropped silently; a text that does not convert is logged.
        if (!ApplyText(configName, value, error) && ContainsConfig(configName))
            log.Error(error, "SetReflected");
    };
    if (threaded)
        Engine::Tasks::Run(apply);
    else
        apply();
}

void GlobalConfig::LoadConfigs(bool async) {
    if (async)
        Engine::Tasks::Run([] { ReadSavedFile(); });
    else
        ReadSavedFile();
}

void GlobalConfig::ReadSavedFile() {
    State& s = S();
    std::string file = ConfigSaveFile();
    std::string text;
    std::error_code ec;
    // With the error code this does not throw. A file that is absent or cannot be looked up leaves
    // the store as it is, as on a first start.
    if (!std::filesystem::exists(FileStorage::GetTargetPath(file), ec)) return;
    if (!FileStorage::ReadString(file, text)) {
        FileStorage::SetAsideDamaged(file, "cannot be read");
        return;
    }

    int record = 0;
    for (const std::string& piece : Split(text, kConfigSeparator)) {
        // Each record ends with a separator, so the piece after the last one is empty and is no
        // fault.
        if (piece.empty()) continue;
        ++record;
        std::vector<std::string> fields = Split(piece, kConfigMemberSeparator);
        // Fields past the third are ignored. The null test below comes first, so FromText is not
        // reached for an unknown type or a short record.
        std::shared_ptr<ConfigEntryBase> loaded = fields.size() >= 3 ? MakeEntry(fields[1]) : nullptr;
        if (!loaded || !loaded->FromText(fields[2])) {
            // The records before the fault stay applied; the file is kept aside for the ones after it and the
            // next save writes a fresh one.
            FileStorage::SetAsideDamaged(
                file, "record " + std::to_string(record) + " is damaged; the records before it apply");
            return;
        }
        const std::string& name = fields[0];
        // Taken per record, after parsing, so other threads can use the store between records.
        std::lock_guard lock(s.mutex);
        // A missing name gets the loaded entry. One of the same type takes the new text in place,
        // so code holding the entry sees the change. One of another type keeps its value: if the
        // file has X as System.Int32 5 and the store has X as a float 1, X stays 1. The name is
        // marked saved in each case, so the next save writes X as System.Single.
        auto it = s.configs.find(name);
        if (it == s.configs.end())
            s.configs.emplace(name, loaded);
        else if (typeid(*it->second) == typeid(*loaded))
            it->second->FromText(fields[2]);
        if (s.savedEntries.insert(name).second) s.savedOrder.push_back(name);
    }
}

void GlobalConfig::SaveConfigs() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.saver.Request();
}

namespace {
// Takes no lock itself, because its caller already holds it. An int entry "A" of 5 becomes A,
// U+001F, System.Int32, U+001F, 5, U+001E.
std::function<void()> CollectSave() {
    State& s = S();
    std::string text;
    std::vector<std::string> refused;
    for (const std::string& name : s.savedOrder) {
        auto it = s.configs.find(name);
        if (it == s.configs.end()) continue;
        std::string value = it->second->ToText();
        // A separator inside a record would split it on reading and lose the file.
        if (HasSeparator(name) || HasSeparator(value)) {
            refused.push_back(name);
            continue;
        }
        text.append(name).append(1, GlobalConfig::kConfigMemberSeparator).append(it->second->TypeName());
        text.append(1, GlobalConfig::kConfigMemberSeparator)
            .append(value)
            .append(1, GlobalConfig::kConfigSeparator);
    }
    // The write owns copies of the text, the refused names and the path, so it needs neither the
    // state nor its lock. Before Init the path has no folder part, and no folder is made.
    return [text = std::move(text), refused = std::move(refused), file = s.configSaveFile] {
        for (const std::string& name : refused)
            log.Error("not saving '" + name + "': its name or value holds a record separator", "SaveConfigs");
        // The folder may have gone since start-up; without it the write would fail.
        if (auto folder = std::filesystem::path(file).parent_path(); !folder.empty())
            FileStorage::CreateDirectory(folder.string());
        FileStorage::SaveString(file, text);
    };
}
}  // namespace

void GlobalConfig::WaitForSave() {
    S().saver.Wait();
}

void GlobalConfig::FlushPendingSave() {
    S().saver.Flush();
}

// Loads on a worker, so the command returns without waiting for the new values.
void GlobalConfig::OnGlobalConfigLoad(const std::vector<std::string>& args) {
    log.Info("loading " + ConfigSaveFile(), "OnGlobalConfigLoad");
    LoadConfigs(true);
}

void GlobalConfig::OnGlobalConfigSave(const std::vector<std::string>& args) {
    log.Info("saving " + ConfigSaveFile(), "OnGlobalConfigSave");
    SaveConfigs();
}

// Any argument count other than two is ignored without a message. The value reaches the file only
// if the name is marked saved, since setting it here does not mark it.
void GlobalConfig::OnGlobalConfigSet(const std::vector<std::string>& args) {
    if (args.size() != 2) return;
    // Applied at once, so a save requested right after it includes the value.
    std::string error;
    if (ApplyText(args[0], args[1], error))
        log.Info(args[0] + " = " + Find(args[0])->ToText(), "OnGlobalConfigSet");
    else
        log.Error(error, "OnGlobalConfigSet");
}

void GlobalConfig::OnGlobalConfigGet(const std::vector<std::string>& args) {
    if (args.size() != 1) return;
    auto entry = Find(args[0]);
    if (entry)
        log.Info(args[0] + " = " + entry->ToText(), "OnGlobalConfigGet");
    else
        log.Error("no config named '" + args[0] + "'", "OnGlobalConfigGet");
}

// Waits before locking, because a running save needs the lock to collect its records. The flush
// token is kept, so a later Init does not add the handler again. Entries that callers still hold
// live on outside the store.
void GlobalConfig::ResetForTesting() {
    WaitForSave();
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.configs.clear();
    s.savedEntries.clear();
    s.savedOrder.clear();
    s.configSaveFile = kConfigFileName;
    s.saver.ResetLocked();
}
TOLVARAN_STATIC_RESET(&GlobalConfig::ResetForTesting);

void GlobalConfig::SetAfterCollectHookForTesting(std::function<void()> hook) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.saver.afterCollectHook = std::move(hook);
}

}  // namespace Keltra::GlobalConfigs
