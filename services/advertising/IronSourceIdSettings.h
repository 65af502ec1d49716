#pragma once
#include <string>

#include "framework/settings/BaseSettings.h"

namespace Keltra::AdvertisingSystems::IronSourceProvider {

// content/settings/IronSourceIdSettings.json: the game's application key with the ad network. The key is
// handed to the network only; it is never logged.
class IronSourceIdSettings : public Settings::BaseSettings {
public:
    static IronSourceIdSettings* instance;

    std::string ironSourceIdAndroid;

    static void Reflect(Engine::Reflector<IronSourceIdSettings>& r) {
        r.Field("ironSourceIdAndroid", &IronSourceIdSettings::ironSourceIdAndroid);
    }
    void Init() override;
    ~IronSourceIdSettings() override;
};

}  // namespace Keltra::AdvertisingSystems::IronSourceProvider
