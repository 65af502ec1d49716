/*
 * Gives objects and components their public operations, most of them passed on to the current
 * World: creation, activation, component registration, searches and routines. Settled here are
 * ownership and the active state. An object owns its components, and each keeps a plain pointer
 * back to it, set in AddComponent, on which name, tag and transform depend.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Engine {

GameObject* GameObject::Create(const std::string& name, Scene* scene) {
    return World::Current().CreateObject(name, scene, nullptr);
}

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    return World::Current().CreateObject(name, nullptr, parent);
}

GameObject::~GameObject() = default;

// Walks up to the root on each call, so the cost grows with depth. An object whose own flag is set
// still gives false under an inactive grandparent.
bool GameObject::activeInHierarchy() const {
    for (const GameObject* g = this; g; g = g->Parent())
        if (!g->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    World::Current().SetActive(this, active);
}

GameObject* GameObject::Parent() const {
    Transform* p = transform_->parent();
    return p ? p->gameObject() : nullptr;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    AddComponent(std::move(c), true);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> c, bool runLifecycle) {
    Component* raw = c.get();
    // The back pointer and the list entry are in place before registration, so code run from there
    // can already reach the object and find the component. The raw pointer is taken earlier
    // because the move empties c.
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    World::Current().RegisterComponent(raw, runLifecycle);
    return raw;
}

// The walk goes on after a match, so the test of found is what keeps the first one. Inactive
// objects and those waiting to be destroyed are passed over, and no match gives null.
GameObject* GameObject::Find(const std::string& name) {
    GameObject* found = nullptr;
    World::Current().ForEachObject([&](GameObject* g) {
        if (!found && g->name == name && g->activeInHierarchy() && !g->IsDestroyPending()) found = g;
    });
    return found;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    GameObject* found = nullptr;
    World::Current().ForEachObject([&](GameObject* g) {
        if (!found && g->tag == tag && g->activeInHierarchy() && !g->IsDestroyPending()) found = g;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    World::Current().ForEachObject([&](GameObject* g) {
        if (g->tag == tag && g->activeInHierarchy() && !g->IsDestroyPending()) out.push_back(g);
    });
    return out;
}

Component::~Component() = default;

Transform* Component::transform() const {
    return gameObject_->transform();
}
const std::string& Component::name() const {
    return gameObject_->name;
}
const std::string& Component::tag() const {
    return gameObject_->tag;
}
bool Component::CompareTag(const std::string& t) const {
    return gameObject_->tag == t;
}

// A component not yet attached counts as inactive; the accessors above have no such check and need
// an attached one.
bool Component::isActiveAndEnabled() const {
    return gameObject_ && IsEnabledSelf() && gameObject_->activeInHierarchy();
}

Behaviour::~Behaviour() {
    if (!routines_.empty()) StopAllRoutines();
}

void Behaviour::SetEnabled(bool value) {
    World::Current().SetEnabled(this, value);
}

RoutineId Behaviour::StartRoutine(Routine routine) {
    // An id of 0 means no routine: it is returned when nothing was started, and StopRoutine and
    // IsRoutineRunning accept it without asking the scheduler.
    if (!routine) return 0;
    if (!gameObject() || !gameObject()->activeInHierarchy()) {
        EngineLog::Warning("Routine not started: '" + name() + "' is inactive");
        return 0;
    }
    return World::Current().routines.Start(this, routine.Release());
}

void Behaviour::StopRoutine(RoutineId id) {
    if (id) World::Current().routines.Stop(id);
}

void Behaviour::StopAllRoutines() {
    // Loops over a copy, since stopping a routine may change routines_ and invalidate iteration
    // over it.
    auto copy = routines_;
    auto& s = World::Current().routines;
    for (RoutineId id : copy) s.Stop(id);
}

bool Behaviour::IsRoutineRunning(RoutineId id) const {
    return id && World::Current().routines.IsRunning(id);
}

}  // namespace Engine
