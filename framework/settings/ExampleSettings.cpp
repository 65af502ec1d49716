#include "framework/settings/ExampleSettings.h"

#include "framework/settings/SettingsTypes.h"

namespace Keltra::Settings {

// Registers the example record class, whose Init publishes the latest initialised record through a
// static pointer.
TOLVARAN_SETTINGS(ExampleSettings, "ExampleSettings");

ExampleSettings* ExampleSettings::instance = nullptr;

void ExampleSettings::Init() {
    instance = this;
}

}  // namespace Keltra::Settings
