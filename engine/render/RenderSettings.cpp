/*
 * Keeps the scene's ambient colour and fog terms in one shared struct that the static getters and
 * setters read and write in place, so a change shows at the next read.
 */
#include "engine/render/RenderSettings.h"

#include <algorithm>

#include "engine/core/StaticResets.h"

namespace Engine {

namespace {
struct State {
    Color ambient{0.2f, 0.2f, 0.2f, 1.0f};
    bool fog = true;
    Color fogColor{0.19f, 0.30f, 0.47f, 1.0f};
    float fogStart = 150.0f;
    float fogEnd = 600.0f;
};
// Built on the first call, so static initialisers elsewhere can already use the settings.
State& Settings() {
    static State state;
    return state;
}
}  // namespace

Color RenderSettings::ambientLight() {
    return Settings().ambient;
}
void RenderSettings::SetAmbientLight(Color color) {
    Settings().ambient = color;
}
bool RenderSettings::fog() {
    return Settings().fog;
}
void RenderSettings::SetFog(bool on) {
    Settings().fog = on;
}
Color RenderSettings::fogColor() {
    return Settings().fogColor;
}
void RenderSettings::SetFogColor(Color color) {
    Settings().fogColor = color;
}
float RenderSettings::fogStartDistance() {
    return Settings().fogStart;
}
float RenderSettings::fogEndDistance() {
    return Settings().fogEnd;
}
void RenderSettings::SetFogDistances(float start, float end) {
    Settings().fogStart = std::max(0.0f, start);
    // Compares with the start just stored, so it must come second: (-5, -10) gives 0 and 0, (200,
    // 100) gives 200 and 200.
    Settings().fogEnd = std::max(Settings().fogStart, end);
}
void RenderSettings::ResetForTesting() {
    Settings() = State();
}

TOLVARAN_STATIC_RESET(&RenderSettings::ResetForTesting);

}  // namespace Engine
