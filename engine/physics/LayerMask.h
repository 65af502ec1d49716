#pragma once
#include <initializer_list>
#include <string>

namespace Engine {

// Object layers (0 to 31) by name, and bit masks over them. The engine names the layers it uses itself;
// the game names its own at start-up.
class LayerMask {
public:
    static constexpr int kLayerCount = 32;
    static constexpr int kDefault = 0;
    static constexpr int kIgnoreRaycast = 2;

    // -1 when no layer has that name.
    static int NameToLayer(const std::string& name);
    // Empty for an unnamed or out-of-range layer.
    static std::string LayerToName(int layer);
    // The mask of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string> names);
    static void SetLayerName(int layer, const std::string& name);
};

}  // namespace Engine
