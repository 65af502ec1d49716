/*
 * Keeps a material's texture and its path in step: data sets the path through SetTexturePath,
 * which loads the texture as well.
 */
#include "engine/render/Material.h"

#include "engine/data/Template.h"

namespace Engine {

void Material::SetTexturePath(const std::string& path) {
    texturePath = path;
    texture = path.empty() ? nullptr : Texture2D::Load(ContentPath(path));
}

void Material::Reflect(Reflector<Material>& r) {
    r.Field("color", &Material::color).Field("lit", &Material::lit);
    r.Property<std::string>(
        "texture", [](const Material& m) { return m.texturePath; },
        [](Material& m, std::string path) { m.SetTexturePath(path); });
}

}  // namespace Engine
