#pragma once
#include <string>

#include "engine/data/Reflect.h"

namespace Engine {

// How a graphic is shaded. The canvas has two: the default (texture times vertex colour) and a grey-out that
// draws the same in luminance, for locked and unavailable items.
class UIMaterial {
public:
    enum class Effect { Default, Greyscale };

    UIMaterial(std::string name, Effect effect) : name_(std::move(name)), effect_(effect) {}

    static const UIMaterial* Default();
    static const UIMaterial* Greyscale();
    // "UI/Default" or "UI/Greyscale"; null for any other name.
    static const UIMaterial* Find(const std::string& name);

    const std::string& name() const { return name_; }
    Effect effect() const { return effect_; }

private:
    std::string name_;
    Effect effect_;
};

// Templates name materials.
template <>
struct JsonCodec<const UIMaterial*> {
    static void Read(const Json& j, const UIMaterial*& v, LoadContext&);
    static Json Write(const UIMaterial* const& v, SaveContext&) {
        return v ? Json(v->name()) : Json(nullptr);
    }
};

}  // namespace Engine
