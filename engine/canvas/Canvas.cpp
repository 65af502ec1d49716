/*
 * Nesting is worked out afresh by each query, walking up the parent transforms, so reparenting
 * needs no update here. The walk does not test whether a canvas is enabled. Scale comes from the
 * root, while the draw order comes from the first canvas upward that overrides sorting, or else
 * the root.
 */
#include "engine/canvas/Canvas.h"

#include "engine/canvas/CanvasScaler.h"
#include "engine/canvas/CanvasSystem.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/UINode.h"
#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(Canvas, "Canvas");

namespace {
// The search starts at the parent, so a canvas does not find itself.
Canvas* ParentCanvas(const Canvas* c) {
    for (Transform* p = c->transform()->parent(); p; p = p->parent())
        if (Canvas* found = UINode::Of(p->gameObject()).canvas) return found;
    return nullptr;
}
}  // namespace

bool Canvas::isRootCanvas() const {
    return ParentCanvas(this) == nullptr;
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* c = this;
    while (Canvas* p = ParentCanvas(c)) c = p;
    return const_cast<Canvas*>(c);
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    if (CanvasScaler* scaler = UINode::Of(root->gameObject()).scaler; scaler && scaler->enabled()) {
        if (CanvasSystem* system = CanvasSystem::Current())
            return scaler->ComputeScaleFactor(system->screenSize());
    }
    return root->scaleFactor_;
}

void Canvas::SetScaleFactor(float factor) {
    // Zero, negative and NaN factors are ignored and the old one stays.
    if (factor > 0.0f) scaleFactor_ = factor;
}

int Canvas::renderOrder() const {
    const Canvas* c = this;
    while (!c->overrideSorting) {
        Canvas* p = ParentCanvas(c);
        if (!p) break;
        c = p;
    }
    return c->sortingOrder;
}

RectTransform* Canvas::rectTransform() const {
    return RectTransform::Of(gameObject());
}

void Canvas::OnEnable() {
    CanvasSystem::Get().Register(this);
    if (isRootCanvas()) CanvasSystem::Get().UpdateRootCanvas(this);
}

void Canvas::OnDestroy() {
    // Current may be null here, and then there is nothing to unregister from.
    if (CanvasSystem* system = CanvasSystem::Current()) system->Unregister(this);
}

}  // namespace Engine
