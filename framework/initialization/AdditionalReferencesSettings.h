#pragma once
#include <vector>

#include "engine/data/Reflect.h"

namespace Keltra::Initialization {

// Assets that must be reachable from the first frame (the settings records among them), by key.
struct AdditionalReferencesSettings {
    std::vector<Engine::AssetRef> additionalReferences;

    static void Reflect(Engine::Reflector<AdditionalReferencesSettings>& r) {
        r.Field("additionalReferences", &AdditionalReferencesSettings::additionalReferences);
    }
};

}  // namespace Keltra::Initialization
