#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine {

class GameObject;

// Identity of a live object: a slot and the generation the slot had when the object took it.
struct ObjectId {
    uint32_t slot = 0;
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
    explicit operator bool() const { return generation != 0; }
};

// Base of everything that lives in a scene (game objects and components).
// Memory is owned by the scene graph; code holds Handle<T> across frames, never raw pointers.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return id_; }
    uint32_t GetInstanceID() const { return id_.slot; }
    // True once Destroy was called; the object keeps working until the end of the frame.
    bool IsDestroyPending() const { return destroyPending_; }

    // Deferred to the end of the frame (or after `delay` seconds of game time).
    static void Destroy(Object* object, float delay = 0.0f);
    static void DestroyImmediate(Object* object);
    static void DontDestroyOnLoad(Object* object);

    static bool IsAlive(ObjectId id);
    static bool IsAlive(const Object* object) { return object && IsAlive(object->id_); }

    // Observers told right before an object's memory is freed (the event bus drops its listeners here).
    using FreedObserver = std::function<void(const Object*, ObjectId)>;
    static int AddFreedObserver(FreedObserver observer);
    static void RemoveFreedObserver(int token);

private:
    friend class World;
    ObjectId id_;
    bool destroyPending_ = false;
};

namespace detail {
template <class T>
const Object* AsObject(const T* p) {
    if constexpr (std::is_base_of_v<Object, T>)
        return p;
    else
        return dynamic_cast<const Object*>(p);
}
}  // namespace detail

// Weak, generation-checked reference. Reads as empty once its target has been destroyed.
// Works for interface types too, as long as the concrete object derives from Object.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* p) { Reset(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) {
        Reset(other.Get());
    }

    void Reset(T* p = nullptr) {
        ptr_ = p;
        id_ = {};
        if (p) {
            if (const Object* o = detail::AsObject(p))
                id_ = o->Id();
            else
                ptr_ = nullptr;
        }
    }
    T* Get() const { return (ptr_ && Object::IsAlive(id_)) ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    ObjectId Id() const { return id_; }
    // True when it was set to something, alive or not.
    bool WasSet() const { return ptr_ != nullptr; }

    friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Handle& a, const T* b) { return a.Get() == b; }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    T* ptr_ = nullptr;
    ObjectId id_;
};

}  // namespace Engine
