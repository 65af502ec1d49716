#pragma once
#include <string>

#include "framework/globalconfig/ConfigEntryBase.h"
#include "framework/globalconfig/ConfigTypes.h"
#include "framework/globalconfig/ConfigValue.h"

namespace Keltra::GlobalConfigs {

// One typed configuration value. Everyone who asks GlobalConfig for a name gets the same entry and keeps
// reading its `value`, so a change made anywhere shows at the next read.
template <ConfigValueType T>
class ConfigEntry : public ConfigEntryBase {
public:
    explicit ConfigEntry(T initial = T{}) : value(std::move(initial)) {}

    const char* TypeName() const override { return ConfigType<T>::kName; }
    std::string ToText() const override { return ConfigType<T>::ToText(value.Get()); }
    bool FromText(const std::string& text) override {
        T parsed{};
        if (!ConfigType<T>::FromText(text, parsed)) return false;
        value = std::move(parsed);
        return true;
    }

    ConfigValue<T> value;
};

}  // namespace Keltra::GlobalConfigs
