#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <type_traits>

namespace Keltra::GlobalConfigs {

// The live value of a configuration entry. Loading and saving workers touch it while the main thread reads
// it, so reads and writes are atomic: `float v = entry->value;`, `entry->value = 2.0f;`, or Get()/Set().
template <class T>
class ConfigValue {
    static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, float>,
                  "config values are int, float or string");

public:
    explicit ConfigValue(T v = T{}) : value_(v) {}
    ConfigValue(const ConfigValue&) = delete;
    ConfigValue& operator=(const ConfigValue&) = delete;

    T Get() const { return value_.load(std::memory_order_acquire); }
    void Set(T v) { value_.store(v, std::memory_order_release); }
    operator T() const { return Get(); }
    ConfigValue& operator=(T v) {
        Set(v);
        return *this;
    }

private:
    std::atomic<T> value_;
};

template <>
class ConfigValue<std::string> {
public:
    explicit ConfigValue(std::string v = {}) : value_(std::move(v)) {}
    ConfigValue(const ConfigValue&) = delete;
    ConfigValue& operator=(const ConfigValue&) = delete;

    std::string Get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void Set(std::string v) {
        std::lock_guard lock(mutex_);
        value_ = std::move(v);
    }
    operator std::string() const { return Get(); }
    ConfigValue& operator=(std::string v) {
        Set(std::move(v));
        return *this;
    }

private:
    mutable std::mutex mutex_;
    std::string value_;
};

}  // namespace Keltra::GlobalConfigs
