#pragma once

#include <string>
#include <vector>

namespace Engine {

// What one graphics quality level asks of the renderer.
struct QualityLevel {
    std::string name;
    // Fraction of the output size the 3D view is drawn at (then scaled up to the window).
    float renderScale = 1.0f;
    // Fraction of the particles effects emit.
    float effectDetail = 1.0f;
    // Texels along each side of the sun's shadow map; 0 draws no shadows.
    int shadowMapSize = 0;
    // How far ahead of the camera shadows reach, in units.
    float shadowDistance = 0.0f;
};

// The engine's graphics quality levels, chosen by index (0 is the lowest).
class QualitySettings {
public:
    static const std::vector<QualityLevel>& levels();
    static int count() { return static_cast<int>(levels().size()); }
    static std::vector<std::string> names();

    static int GetQualityLevel();
    // An index outside [0, count) is refused with a warning and the level stays.
    static void SetQualityLevel(int index);
    static const QualityLevel& current() { return levels()[GetQualityLevel()]; }
    static float renderScale() { return current().renderScale; }
    static float effectDetail() { return current().effectDetail; }
    static int shadowMapSize() { return current().shadowMapSize; }
    static float shadowDistance() { return current().shadowDistance; }
};

}  // namespace Engine
