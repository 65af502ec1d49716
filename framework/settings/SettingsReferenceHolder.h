#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace Keltra::Settings {

// Keeps settings records referenced from a scene; nothing reads the list at run time.
class SettingsReferenceHolder : public Engine::Behaviour {
public:
    std::vector<Engine::AssetRef> settingsReferences;

    static void Reflect(Engine::Reflector<SettingsReferenceHolder>& r) {
        r.Field("settingsReferences", &SettingsReferenceHolder::settingsReferences);
    }
    const char* TypeName() const override { return "SettingsReferenceHolder"; }
};

}  // namespace Keltra::Settings
