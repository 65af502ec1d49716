/*
 * Registers the component that holds settings references under its type name.
 */
#include "framework/settings/SettingsReferenceHolder.h"

#include "engine/data/ComponentRegistry.h"

namespace Keltra::Settings {

TOLVARAN_COMPONENT(SettingsReferenceHolder, "SettingsReferenceHolder");

}  // namespace Keltra::Settings
