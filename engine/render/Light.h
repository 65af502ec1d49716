#pragma once

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/math/Color.h"

namespace Engine {

// A directional light: it shines along its object's forward axis. Lit materials take the first enabled light
// plus the ambient term of RenderSettings.
class Light : public Behaviour {
public:
    const char* TypeName() const override { return "Light"; }
    ~Light() override;

    Color color = Color::white();
    float intensity = 1.0f;

    // The direction the light travels, in world space.
    Vector3 direction() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Reflector<Light>& r) {
        r.Field("color", &Light::color).Field("intensity", &Light::intensity);
    }
};

}  // namespace Engine
