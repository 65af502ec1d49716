#include "engine/render/RenderSettings.h"

namespace Engine {

namespace {
Color& Ambient() {
    static Color ambient{0.2f, 0.2f, 0.2f, 1.0f};
    return ambient;
}
}  // namespace

Color RenderSettings::ambientLight() {
    return Ambient();
}
void RenderSettings::SetAmbientLight(Color color) {
    Ambient() = color;
}

}  // namespace Engine
