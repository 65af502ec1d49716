/*
 * Holds the preferences in a map, read from the file once at construction and written back whole
 * by Save. Setters touch only the map and raise dirty_; Save lowers it when it takes its snapshot
 * and raises it again if the write fails. Save takes saveMutex_ before mutex_ and writes the file
 * without holding mutex_, so getters and setters do not wait for the disk.
 */
#include "engine/storage/PreferenceStore.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/DamagedFile.h"

namespace Engine {

namespace {

using Json = nlohmann::json;

// File shape: {"key": {"int": 3}, "other": {"float": 0.5}, "name": {"string": "x"}}.
Json Encode(const std::map<std::string, std::variant<int32_t, float, std::string>>& values) {
    // Made an object explicitly: an empty store is then written as {}, while a default Json would
    // be written as null, which Load rejects.
    Json root = Json::object();
    for (const auto& [key, value] : values) {
        if (const auto* i = std::get_if<int32_t>(&value))
            root[key] = {{"int", *i}};
        else if (const auto* f = std::get_if<float>(&value))
            root[key] = {{"float", *f}};
        else
            root[key] = {{"string", std::get<std::string>(value)}};
    }
    return root;
}

}  // namespace

PreferenceStore::PreferenceStore(std::filesystem::path file) : file_(std::move(file)) {
    Load();
}

void PreferenceStore::Load() {
    std::string text;
    std::error_code ec;
    // No file is the normal first start: the store stays empty and nothing is logged.
    if (!std::filesystem::exists(file_, ec)) return;
    std::string error;
    if (!AtomicFile::Read(file_, text, &error)) {
        // Something unreadable (a folder, say) stands where the file belongs: move it so saves work again.
        DamagedFile::SetAside(file_, error + "; starting with no preferences");
        return;
    }
    // Filled aside and moved into values_ only once every entry has passed, so a bad entry halfway
    // leaves no half-loaded store.
    std::map<std::string, Value> loaded;
    bool valid = false;
    // The JSON reader stops at a NUL byte, which no file we write contains: bytes after it would be ignored.
    Json root = text.find('\0') == std::string::npos ? Json::parse(text, nullptr, false) : Json();
    // With exceptions turned off a parse error gives a discarded value, and a NUL byte gave null
    // above. Neither is an object, so both end as invalid, like an array would.
    if (root.is_object()) {
        valid = true;
        for (auto it = root.begin(); it != root.end() && valid; ++it) {
            const Json& entry = it.value();
            // Exactly one member is required, so begin() below is valid and the type is
            // unambiguous.
            if (!entry.is_object() || entry.size() != 1) {
                valid = false;
                break;
            }
            const std::string& type = entry.begin().key();
            const Json& v = entry.begin().value();
            // The range is checked in 64 bits before narrowing: {"int": 3000000000} is above
            // 2147483647 and makes the file invalid instead of wrapping. A float entry accepts
            // whole numbers too, so {"float": 1} loads as 1.0.
            if (type == "int" && v.is_number_integer() &&
                v.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                v.get<int64_t>() <= std::numeric_limits<int32_t>::max())
                loaded[it.key()] = static_cast<int32_t>(v.get<int64_t>());
            else if (type == "float" && v.is_number())
                loaded[it.key()] = v.get<float>();
            else if (type == "string" && v.is_string())
                loaded[it.key()] = v.get<std::string>();
            else
                valid = false;
        }
    }
    if (!valid) {
        DamagedFile::SetAside(file_, "not a preference file; starting with no preferences");
        return;
    }
    std::lock_guard lock(mutex_);
    values_ = std::move(loaded);
}

bool PreferenceStore::HasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.count(key) != 0;
}

int32_t PreferenceStore::GetInt(const std::string& key, int32_t defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const auto* v = std::get_if<int32_t>(&it->second);
    return v ? *v : defaultValue;
}

// Numbers are not converted between types: after SetInt("v", 1), GetFloat("v", 0.5f) finds no
// float and returns 0.5.
float PreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const auto* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

// Returns a copy made under the lock, so a later SetString on another thread cannot change it.
std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : defaultValue;
}

// Assigning to the variant replaces the type along with the value, so a key that held a text
// becomes an integer. The store counts as changed even if the value is the same.
void PreferenceStore::SetInt(const std::string& key, int32_t value) {
    std::lock_guard lock(mutex_);
    values_[key] = value;
    dirty_ = true;
}

void PreferenceStore::SetFloat(const std::string& key, float value) {
    std::lock_guard lock(mutex_);
    values_[key] = value;
    dirty_ = true;
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    values_[key] = value;
    dirty_ = true;
}

void PreferenceStore::DeleteKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (values_.erase(key)) dirty_ = true;
}

void PreferenceStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    // Has to look before clear() empties the map; clearing an empty store is no change.
    if (!values_.empty()) dirty_ = true;
    values_.clear();
}

bool PreferenceStore::HasUnsavedChanges() const {
    std::lock_guard lock(mutex_);
    return dirty_;
}

bool PreferenceStore::Save() {
    if (file_.empty()) {
        std::lock_guard lock(mutex_);
        dirty_ = false;
        return true;
    }
    // One save at a time, so an older snapshot can never land after a newer one.
    std::lock_guard saving(saveMutex_);
    std::string text;
    {
        std::lock_guard lock(mutex_);
        // Invalid UTF-8 in a text becomes U+FFFD rather than failing the whole save.
        text = Encode(values_).dump(1, ' ', false, Json::error_handler_t::replace);
        // Lowered under the same lock as the snapshot. A setter that runs during the file write
        // raises it again, so its value stays pending; lowering it after the write would hide that
        // change.
        dirty_ = false;
    }
    std::error_code ec;
    // The error code is not looked at, since a folder that could not be made makes Write fail
    // below with its own message.
    std::filesystem::create_directories(file_.parent_path(), ec);
    std::string error;
    if (AtomicFile::Write(file_, text, &error)) return true;
    EngineLog::Error("[Preferences] " + error);
    std::lock_guard lock(mutex_);
    dirty_ = true;
    return false;
}

}  // namespace Engine
