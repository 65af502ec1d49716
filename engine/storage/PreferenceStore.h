#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <variant>

namespace Engine {

// A small typed key-value store (integers, floats, texts). A key holds one value of one type; reading it as
// another type gives the caller's default. A store backed by a file loads it when made and writes it on Save;
// a corrupt file is logged, set aside beside the original as "<name>.damaged-N" and the store starts empty.
// A store made without a file lives in memory only (tests). All operations are safe from any thread.
class PreferenceStore {
public:
    PreferenceStore() = default;
    explicit PreferenceStore(std::filesystem::path file);

    bool HasKey(const std::string& key) const;
    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetInt(const std::string& key, int32_t value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes the file atomically (creating its folder). True for an in-memory store. On failure the change
    // stays pending for the next Save.
    bool Save();
    bool HasUnsavedChanges() const;
    const std::filesystem::path& file() const { return file_; }

private:
    using Value = std::variant<int32_t, float, std::string>;
    void Load();

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::mutex saveMutex_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
};

}  // namespace Engine
