#pragma once
#include "engine/canvas/EventHandlers.h"
#include "engine/canvas/PointerEventData.h"
#include "engine/core/GameObject.h"

namespace Engine {

// Delivers one pointer event to the handlers of one object, or of the nearest object up the hierarchy that
// has a live one (active, enabled and not declining the type).
class ExecuteEvents {
public:
    template <class H>
    using Method = void (H::*)(PointerEventData&);

    template <class H>
    static bool CanHandle(const GameObject* go, PointerEventType type) {
        if (!go || !Object::IsAlive(go)) return false;
        for (const auto& c : go->components())
            if (auto* h = dynamic_cast<H*>(c.get()); h && c->isActiveAndEnabled() && h->HandlesEvent(type))
                return true;
        return false;
    }

    // Calls every live handler of H on `go`; returns whether there was one.
    template <class H>
    static bool Execute(GameObject* go, PointerEventData& data, PointerEventType type, Method<H> method) {
        if (!go || !Object::IsAlive(go)) return false;
        // A handler may add or remove components; call the ones present now, while they live.
        std::vector<Handle<Component>> targets;
        for (const auto& c : go->components())
            if (dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
        bool handled = false;
        for (auto& t : targets) {
            Component* c = t.Get();
            auto* h = dynamic_cast<H*>(c);
            if (!h || !c->isActiveAndEnabled() || !h->HandlesEvent(type)) continue;
            (h->*method)(data);
            handled = true;
        }
        return handled;
    }

    // The nearest object from `go` upward with a live handler of H.
    template <class H>
    static GameObject* GetEventHandler(GameObject* go, PointerEventType type) {
        for (Transform* t = go && Object::IsAlive(go) ? go->transform() : nullptr; t; t = t->parent())
            if (CanHandle<H>(t->gameObject(), type)) return t->gameObject();
        return nullptr;
    }

    // Executes on the nearest handler upward and returns the object that handled it (null if the handler
    // destroyed it on the spot).
    template <class H>
    static GameObject* ExecuteHierarchy(GameObject* go, PointerEventData& data, PointerEventType type,
                                        Method<H> method) {
        Handle<GameObject> target(GetEventHandler<H>(go, type));
        if (target) Execute<H>(target.Get(), data, type, method);
        return target.Get();
    }
};

}  // namespace Engine
