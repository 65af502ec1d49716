#pragma once
#include <cstdint>
#include <string>

#include "engine/data/Reflect.h"

namespace Keltra::Settings {

struct SettingsType;

// The base of every settings record: tuning data the game ships with, one data file per record class
// (see SettingsTypes). `order` decides when its Init runs at start-up: lower first.
class BaseSettings {
public:
    virtual ~BaseSettings() = default;

    // Makes the record reachable to its module (typically its class's static `instance`).
    virtual void Init() {}
    virtual void OnSettingsUpdated() {}

    // Overwrites the fields present in `json` (`order` among them); the others keep their values.
    void OverwriteFromJson(const Engine::Json& json);
    // The registered type name, "" for a record not made by the registry.
    const char* TypeName() const;

    // The record's asset name.
    std::string name;
    int32_t order = 0;

private:
    friend class SettingsTypes;
    const SettingsType* type_ = nullptr;
};

}  // namespace Keltra::Settings
