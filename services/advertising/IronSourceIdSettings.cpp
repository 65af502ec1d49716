/*
 * Publishes the network key record through a static pointer that the provider reads in its Init.
 */
#include "services/advertising/IronSourceIdSettings.h"

#include "framework/settings/SettingsTypes.h"

namespace Keltra::AdvertisingSystems::IronSourceProvider {

TOLVARAN_SETTINGS(IronSourceIdSettings, "IronSourceIdSettings");

IronSourceIdSettings* IronSourceIdSettings::instance = nullptr;

void IronSourceIdSettings::Init() {
    instance = this;
}

IronSourceIdSettings::~IronSourceIdSettings() {
    // Clears the pointer only while it is still this record's, so a replacement survives.
    if (instance == this) instance = nullptr;
}

}  // namespace Keltra::AdvertisingSystems::IronSourceProvider
