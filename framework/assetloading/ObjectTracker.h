#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

// Marks an object made from a template that the object dictionary handed out. Templates are data here, so
// every object built from a tracked template carries its own tracker, and each one reports its own
// destruction through the shared Destoryed notification.
class ObjectTracker : public Engine::Behaviour {
public:
    using DestroyedHandler = std::function<void(ObjectTracker*)>;

    // The dictionary name of the template the object came from; empty when not handed out by name.
    std::string objectKey;

    // Subscribing and unsubscribing are safe from any thread; the notification comes on the main thread.
    static int AddDestoryed(DestroyedHandler handler);
    static void RemoveDestoryed(int token);

    const char* TypeName() const override { return "ObjectTracker"; }
    void OnDestroy() override;

    static void Reflect(Engine::Reflector<ObjectTracker>& r) {
        r.Field("objectKey", &ObjectTracker::objectKey);
    }
};
