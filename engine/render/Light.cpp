/*
 * Registers a light with the render system while it is enabled and takes its direction from the
 * transform.
 */
#include "engine/render/Light.h"

#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

Light::~Light() {
    // Covers a light destroyed without OnDisable having run.
    if (RenderSystem* rs = RenderSystem::Find()) rs->Unregister(this);
}

Vector3 Light::direction() const {
    return transform()->forward();
}

void Light::OnEnable() {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Register(this);
}

void Light::OnDisable() {
    if (RenderSystem* rs = RenderSystem::Find()) rs->Unregister(this);
}

TOLVARAN_COMPONENT(Light, "Light");

}  // namespace Engine
