#pragma once
#include <vector>

#include "engine/core/Object.h"

namespace Engine {

class Canvas;
class CanvasGroup;
class CanvasScaler;
class Component;
class GameObject;
class Graphic;
class GraphicRaycaster;
class ILayoutController;
class ILayoutElement;
class ILayoutIgnorer;
class Mask;
class RectMask2D;
class RectTransform;

// What one UI object's components are, by the roles the layout pass and the draw walk ask about. Sorting a
// component into its roles takes RTTI, so it is done once, when the object's components change, and every
// later pass reads the pointers from here. Whether a component is enabled is still read from it each time.
struct UINode {
    // A component with a part in layout: an element (sizes), a controller (rectangles) and/or an ignorer.
    struct LayoutPart {
        Component* component = nullptr;
        ILayoutElement* element = nullptr;
        ILayoutController* controller = nullptr;
        bool selfController = false;
        ILayoutIgnorer* ignorer = nullptr;
    };

    // The first component of each kind, as GetComponent would find it, or null.
    RectTransform* rect = nullptr;
    Canvas* canvas = nullptr;
    CanvasScaler* scaler = nullptr;
    GraphicRaycaster* raycaster = nullptr;
    Mask* mask = nullptr;
    RectMask2D* rectMask = nullptr;
    Graphic* graphic = nullptr;
    // Every one, in component order.
    std::vector<CanvasGroup*> groups;
    std::vector<LayoutPart> layout;

    // The object's roles, sorted again first if a component was added or removed since they were last read.
    // The reference stays valid for the object's life; the lists may be refilled by a later call for the same
    // object, so loops over them index and read the size each time.
    static const UINode& Of(const GameObject* go);
    // Forgets every object (a fresh runtime starts empty).
    static void ResetForTesting();
};

}  // namespace Engine
