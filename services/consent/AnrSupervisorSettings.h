#pragma once
#include "framework/settings/BaseSettings.h"

namespace Keltra::AnrSupervising {

// content/settings/AnrSupervisorSettings.json.
class AnrSupervisorSettings : public Settings::BaseSettings {
public:
    static AnrSupervisorSettings* instance;

    // Start the watchdog at all.
    bool enabled = true;
    // Keep it supervising from start-up on.
    bool useAllTime = true;
    // Kept with the record; nothing reads it.
    bool useOnlyForAds = false;

    static void Reflect(Engine::Reflector<AnrSupervisorSettings>& r) {
        r.Field("enabled", &AnrSupervisorSettings::enabled)
            .Field("useAllTime", &AnrSupervisorSettings::useAllTime)
            .Field("useOnlyForAds", &AnrSupervisorSettings::useOnlyForAds);
    }
    void Init() override;
    ~AnrSupervisorSettings() override;
};

}  // namespace Keltra::AnrSupervising
