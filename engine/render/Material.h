#pragma once

#include <memory>
#include <string>

#include "engine/data/Reflect.h"
#include "engine/math/Color.h"
#include "engine/render/Texture2D.h"

namespace Engine {

// How a surface looks: a colour, optionally multiplied by a texture, either flat (unlit) or shaded by the
// scene's directional light and the ambient term.
struct Material {
    Color color = Color::white();
    bool lit = true;
    std::shared_ptr<Texture2D> texture;
    // The content path the texture came from (empty for textures made in code).
    std::string texturePath;

    // Loads the texture at a content-relative path; an empty path clears it.
    void SetTexturePath(const std::string& path);

    static void Reflect(Reflector<Material>& r);
};

}  // namespace Engine
