#pragma once
#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace Engine {

// Per-renderer shader values set on top of a shared material (a pulsing ring, a tinted copy), by property
// id. The renderer reads "Color_Param" as a tint multiplied into its material colour; other values are kept
// for the shaders that read them.
class MaterialPropertyBlock {
public:
    // The id of a property name; the same name always gives the same id.
    static int PropertyToID(const std::string& name);
    // The id of "Color_Param", the tint the renderer applies.
    static int ColorId();

    void SetColor(int id, const Color& value);
    void SetFloat(int id, float value);
    // False (and `value` untouched) when the block holds no such value.
    bool TryGetColor(int id, Color& value) const;
    bool TryGetFloat(int id, float& value) const;
    Color GetColor(int id) const;
    float GetFloat(int id) const;

    bool isEmpty() const { return colors_.empty() && floats_.empty(); }
    void Clear();

private:
    template <class T>
    struct Entry {
        int id;
        T value;
    };
    std::vector<Entry<Color>> colors_;
    std::vector<Entry<float>> floats_;
};

}  // namespace Engine
