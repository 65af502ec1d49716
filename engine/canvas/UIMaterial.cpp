/*
 * Each material is a function-local static built on first use, and lookups by name hand out its
 * address, so callers share one instance and must not delete it.
 */
#include "engine/canvas/UIMaterial.h"

#include "engine/core/Log.h"

namespace Engine {

const UIMaterial* UIMaterial::Default() {
    static const UIMaterial material("UI/Default", Effect::Default);
    return &material;
}

const UIMaterial* UIMaterial::Greyscale() {
    static const UIMaterial material("UI/Greyscale", Effect::Greyscale);
    return &material;
}

const UIMaterial* UIMaterial::Find(const std::string& name) {
    if (name == Default()->name()) return Default();
    if (name == Greyscale()->name()) return Greyscale();
    return nullptr;
}

void JsonCodec<const UIMaterial*>::Read(const Json& j, const UIMaterial*& v, LoadContext&) {
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    // Any other kind of value leaves v untouched and silent, while an unknown name sets it to null
    // and warns.
    if (!j.is_string()) return;
    v = UIMaterial::Find(j.get<std::string>());
    if (!v) EngineLog::Warning("UI material '" + j.get<std::string>() + "' does not exist");
}

}  // namespace Engine
