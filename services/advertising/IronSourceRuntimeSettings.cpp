/*
 * Publishes the rewarded video settings through a static pointer, set by Init and read when the
 * provider initialises.
 */
#include "services/advertising/IronSourceRuntimeSettings.h"

#include "framework/settings/SettingsTypes.h"

namespace Keltra::AdvertisingSystems::IronSourceProvider {

TOLVARAN_SETTINGS(IronSourceRuntimeSettings, "IronSourceRuntimeSettings");

IronSourceRuntimeSettings* IronSourceRuntimeSettings::instance = nullptr;

void IronSourceRuntimeSettings::Init() {
    instance = this;
}

IronSourceRuntimeSettings::~IronSourceRuntimeSettings() {
    // A record that has been replaced must not clear its successor's pointer.
    if (instance == this) instance = nullptr;
}

}  // namespace Keltra::AdvertisingSystems::IronSourceProvider
