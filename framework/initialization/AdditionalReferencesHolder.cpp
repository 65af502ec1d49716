/*
 * Keeps the latest awakened holder in a file-level handle, which the static getters read.
 */
#include "framework/initialization/AdditionalReferencesHolder.h"

#include "engine/data/ComponentRegistry.h"

namespace Keltra::Initialization {

TOLVARAN_COMPONENT(AdditionalReferencesHolder, "AdditionalReferencesHolder");

namespace {
Engine::Handle<AdditionalReferencesHolder> current;
}

void AdditionalReferencesHolder::Awake() {
    current = this;
}

AdditionalReferencesHolder* AdditionalReferencesHolder::instance() {
    return current.Get();
}

// Returns a reference into the live holder, so callers must not keep it past that holder's life;
// the static empty list gives the other case something lasting to refer to.
const std::vector<Engine::AssetRef>& AdditionalReferencesHolder::GetAdditionalReferences() {
    static const std::vector<Engine::AssetRef> none;
    AdditionalReferencesHolder* holder = current.Get();
    return holder ? holder->additionalReferencesSettings.additionalReferences : none;
}

}  // namespace Keltra::Initialization
