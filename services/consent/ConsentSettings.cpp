/*
 * Publishes the consent settings through a static pointer, set by Init and cleared when that same
 * object is destroyed.
 */
#include "services/consent/ConsentSettings.h"

#include "framework/settings/SettingsTypes.h"

namespace Keltra::Consent {

TOLVARAN_SETTINGS(ConsentSettings, "ConsentSettings");

ConsentSettings* ConsentSettings::instance = nullptr;

void ConsentSettings::Init() {
    instance = this;
}

ConsentSettings::~ConsentSettings() {
    if (instance == this) instance = nullptr;
}

}  // namespace Keltra::Consent
