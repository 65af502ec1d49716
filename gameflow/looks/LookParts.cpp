/*
 * Builds models out of named child objects that share a small set of meshes. Solid goes through
 * Bone to find or make the child, then gives it a mesh from MeshOf, a scale and a tint. Since
 * children are matched by name, names must differ under one parent, or two parts become one.
 */
#include "gameflow/looks/LookParts.h"

#include <array>

#include "engine/core/GameObject.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshShapes.h"

namespace Keltra::Looks::Parts {

namespace {

// MeshOf indexes this array with the enum's value, so the order must be that of Shape: Limb is 1
// and gets the capsule, Wheel is 5 and gets CylinderX. A new shape needs an entry at the same
// place and a larger array in both functions.
std::array<std::shared_ptr<Engine::Mesh>, 8> BuildMeshes() {
    using Engine::Mesh;
    using Engine::PrimitiveType;
    namespace Shapes = Engine::MeshShapes;
    return {Mesh::Primitive(PrimitiveType::Box),
            Mesh::Primitive(PrimitiveType::Capsule),
            Mesh::Primitive(PrimitiveType::Sphere),
            Mesh::Primitive(PrimitiveType::Cylinder),
            Shapes::TaperedBox(0.32f, 0.19f, 0.43f, 0.23f),
            Shapes::CylinderX(18),
            Shapes::Wedge(0.35f),
            Shapes::TaperedBox(1.0f, 1.0f, 0.86f, 0.7f)};
}

}  // namespace

const std::shared_ptr<Engine::Mesh>& MeshOf(Shape shape) {
    static const std::array<std::shared_ptr<Engine::Mesh>, 8> meshes = BuildMeshes();
    return meshes[static_cast<size_t>(shape)];
}

Engine::Transform* Bone(Engine::Transform* parent, const std::string& name,
                        const Engine::Vector3& localPosition, int layer) {
    // Only direct children are searched, so the same name may be used again under another parent.
    for (Engine::Transform* child : parent->children())
        if (child->gameObject()->name == name) return child;
    Engine::GameObject* made = Engine::GameObject::Create(name, parent);
    made->layer = layer;
    made->transform()->SetLocalPosition(localPosition);
    return made->transform();
}

int Solid(Engine::Transform* parent, const std::string& name, Shape shape,
          const Engine::Vector3& localPosition, const Engine::Vector3& scale, const Engine::Color& color,
          bool lit) {
    Engine::Transform* part = Bone(parent, name, localPosition, parent->gameObject()->layer);
    // Bone leaves an existing child where it stands, so the place is set again here for a rebuild
    // with new numbers.
    part->SetLocalPosition(localPosition);
    part->SetLocalScale(scale);
    Engine::GameObject* object = part->gameObject();
    auto* filter = object->GetComponent<Engine::MeshFilter>();
    if (!filter) filter = object->AddComponent<Engine::MeshFilter>();
    filter->mesh = MeshOf(shape);
    auto* renderer = object->GetComponent<Engine::MeshRenderer>();
    if (!renderer) renderer = object->AddComponent<Engine::MeshRenderer>();
    renderer->material.color = Engine::Color::white();
    renderer->material.lit = lit;
    Engine::MaterialPropertyBlock block;
    block.SetColor(Engine::MaterialPropertyBlock::ColorId(), color);
    renderer->SetPropertyBlock(block);
    return 1;
}

}  // namespace Keltra::Looks::Parts
