/*
 * Publishes the advertising settings record through a static pointer that Init sets.
 */
#include "services/advertising/AdvertisingSystemSettings.h"

#include "framework/settings/SettingsTypes.h"

namespace Keltra::AdvertisingSystems {

TOLVARAN_SETTINGS(AdvertisingSystemSettings, "AdvertisingSystemSettings");

AdvertisingSystemSettings* AdvertisingSystemSettings::instance = nullptr;

void AdvertisingSystemSettings::Init() {
    instance = this;
}

AdvertisingSystemSettings::~AdvertisingSystemSettings() {
    // If a newer record has already run Init, destroying this one must leave its pointer alone.
    if (instance == this) instance = nullptr;
}

}  // namespace Keltra::AdvertisingSystems
