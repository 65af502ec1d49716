#pragma once
#include "framework/settings/BaseSettings.h"

namespace Keltra::AdvertisingSystems {

// content/settings/AdvertisingSystemSettings.json.
class AdvertisingSystemSettings : public Settings::BaseSettings {
public:
    static AdvertisingSystemSettings* instance;

    // Initialise every registered provider at start-up instead of only the one the facade selects.
    bool autoInitAllProviders = false;
    // Mute the game while a rewarded video shows.
    bool disableSoundDuringAds = true;

    static void Reflect(Engine::Reflector<AdvertisingSystemSettings>& r) {
        r.Field("autoInitAllProviders", &AdvertisingSystemSettings::autoInitAllProviders)
            .Field("disableSoundDuringAds", &AdvertisingSystemSettings::disableSoundDuringAds);
    }
    void Init() override;
    ~AdvertisingSystemSettings() override;
};

}  // namespace Keltra::AdvertisingSystems
