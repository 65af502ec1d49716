/*
 * Publishes the watchdog settings through a static pointer that AnrSupervisor reads once, in its
 * Init.
 */
#include "services/consent/AnrSupervisorSettings.h"

#include "framework/settings/SettingsTypes.h"

namespace Keltra::AnrSupervising {

TOLVARAN_SETTINGS(AnrSupervisorSettings, "AnrSupervisorSettings");

AnrSupervisorSettings* AnrSupervisorSettings::instance = nullptr;

void AnrSupervisorSettings::Init() {
    instance = this;
}

AnrSupervisorSettings::~AnrSupervisorSettings() {
    // Leaves the pointer alone if another record has taken it over.
    if (instance == this) instance = nullptr;
}

}  // namespace Keltra::AnrSupervising
