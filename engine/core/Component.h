#pragma once
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

// Something attached to a GameObject. Messages are virtual; the runtime calls Update/FixedUpdate/LateUpdate
// only on enabled behaviours of active objects, and stops calling one it finds not overridden.
class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& t) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Lower runs first; the input system uses a negative order. Read once when the component is registered.
    virtual int ExecutionOrder() const { return 0; }
    // The registered type name, for data and the console.
    virtual const char* TypeName() const { return "Component"; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() { noUpdate_ = true; }
    virtual void FixedUpdate() { noFixedUpdate_ = true; }
    virtual void LateUpdate() { noLateUpdate_ = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnCollisionExit(const Collision& collision) {}
    virtual void OnTriggerEnter(Collider* other) {}
    virtual void OnTriggerExit(Collider* other) {}

    // Behaviours can be switched off; plain components always count as enabled.
    virtual bool IsEnabledSelf() const { return true; }
    bool isActiveAndEnabled() const;

private:
    friend class GameObject;
    friend class World;
    friend class Behaviour;
    GameObject* gameObject_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool noUpdate_ = false, noFixedUpdate_ = false, noLateUpdate_ = false;
    int listIndex_[3] = {-1, -1, -1};
    bool startPending_ = false;
};

// A component that can be enabled and disabled and hosts routines.
class Behaviour : public Component {
public:
    ~Behaviour() override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool IsEnabledSelf() const override { return enabled_; }

    // Runs the first step at once; the routine ends when this behaviour is destroyed or its object
    // deactivated.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineId id) const;

private:
    friend class World;
    friend class RoutineScheduler;
    bool enabled_ = true;
    std::vector<RoutineId> routines_;
};

using MonoBehaviour = Behaviour;

}  // namespace Engine
