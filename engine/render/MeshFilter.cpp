/*
 * Turns a mesh name from data into one of the shared built-in meshes and back. An empty name
 * clears the mesh silently, an unknown one with a warning.
 */
#include "engine/render/MeshFilter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/ComponentRegistry.h"

namespace Engine {

void MeshFilter::SetPrimitive(const std::string& name) {
    if (name.empty()) {
        mesh.reset();
        return;
    }
    if (auto type = Mesh::PrimitiveFromName(name)) {
        mesh = Mesh::Primitive(*type);
        return;
    }
    mesh.reset();
    // The object is named only when there is one, as the filter may not be attached yet.
    EngineLog::Warning("No built-in mesh named '" + name + "'" +
                       (gameObject() ? " on '" + gameObject()->name + "'" : std::string()));
}

void MeshFilter::Reflect(Reflector<MeshFilter>& r) {
    r.Property<std::string>(
        "mesh", [](const MeshFilter& f) { return f.meshName(); },
        [](MeshFilter& f, std::string name) { f.SetPrimitive(name); });
}

TOLVARAN_COMPONENT(MeshFilter, "MeshFilter");

}  // namespace Engine
