#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/render/Mesh.h"

namespace Engine {

// Holds the mesh its object's MeshRenderer draws. In data, "mesh" names a built-in shape ("Box", "Sphere",
// "Capsule", "Cylinder", "Plane", "Quad").
class MeshFilter : public Component {
public:
    const char* TypeName() const override { return "MeshFilter"; }

    std::shared_ptr<Mesh> mesh;

    // Unknown names clear the mesh with a warning.
    void SetPrimitive(const std::string& name);
    std::string meshName() const { return mesh ? mesh->name : std::string(); }

    static void Reflect(Reflector<MeshFilter>& r);
};

}  // namespace Engine
