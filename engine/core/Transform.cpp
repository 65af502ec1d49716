/*
 * Stores each object's pose relative to its parent and works out world values on demand by walking
 * up the parent chain. World setters convert into the parent's space, store the local value and
 * report through MarkChanged, which also queues watched transforms in the subtree for
 * TakeMovedWatched to collect. SetParent keeps the parent link, the child lists, the scene's root
 * list and each object's scene in agreement. The moved queue is shared by the whole process and is
 * emptied when a new outermost runtime starts.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/StaticResets.h"
#include "engine/core/World.h"

namespace Engine {

namespace {
Vector3 Mul(const Vector3& a, const Vector3& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
Vector3 Div(const Vector3& a, const Vector3& b) {
    // A zero scale cannot be undone, so that axis gives 0 rather than infinity or NaN: (4, 3, 5)
    // divided by (2, 0, 1) is (2, 0, 5).
    auto d = [](float x, float y) { return y == 0.0f ? 0.0f : x / y; };
    return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}
}  // namespace

namespace {

// Watched transforms whose world pose may have changed, by id so a freed one is skipped.
struct MovedQueue {
    std::vector<std::pair<Transform*, ObjectId>> entries;
    std::size_t watched = 0;  // transforms with a watcher, so nothing is walked while nobody watches
};
MovedQueue& Moved() {
    // Never freed, so the queue outlives static objects whose destructors may still reach it.
    static MovedQueue* queue = new MovedQueue();
    return *queue;
}

void ResetMoved() {
    Moved().entries.clear();
    Moved().watched = 0;
}
TOLVARAN_STATIC_RESET(&ResetMoved);

}  // namespace

void Transform::MarkChanged() {
    ++changeCount_;
    hasChanged = true;
    for (Transform* c : children_) c->hasChanged = true;
    // Moving a parent moves its whole subtree, but that walk is only paid for while something is
    // watched.
    if (Moved().watched > 0) QueueMoved();
}

void Transform::QueueMoved() {
    MovedQueue& queue = Moved();
    // The flag keeps a transform to one entry however often it moves before the queue is next
    // taken.
    if (watchers_ > 0 && !movedQueued_) {
        movedQueued_ = true;
        queue.entries.emplace_back(this, Id());
    }
    // Goes on below unwatched transforms too, since a watched one may sit deeper.
    for (Transform* c : children_) c->QueueMoved();
}

void Transform::Watch() {
    if (watchers_++ == 0) ++Moved().watched;
}

void Transform::Unwatch() {
    if (watchers_ == 0) return;
    // The total can already be 0 after ResetMoved while a transform still has watchers of its own;
    // the check keeps the unsigned count from wrapping.
    if (--watchers_ == 0 && Moved().watched > 0) --Moved().watched;
}

void Transform::TakeMovedWatched(std::vector<Transform*>& out) {
    out.clear();
    MovedQueue& queue = Moved();
    for (const auto& [t, id] : queue.entries) {
        // The id is tested before `t` is touched, because the pointer of a destroyed transform may
        // dangle.
        if (!Object::IsAlive(id)) continue;
        // Lets the next move queue this transform again.
        t->movedQueued_ = false;
        out.push_back(t);
    }
    queue.entries.clear();
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkChanged();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    // Normalizing stops rounding errors from building up over many small rotations.
    localRotation_ = q.normalized();
    MarkChanged();
}
void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkChanged();
}

Vector3 Transform::position() const {
    // An object's own rotation and scale do not affect its own position, only its children's.
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quaternion Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

Vector3 Transform::lossyScale() const {
    // Multiplies per axis and ignores rotation. Under a parent scaled (2, 1, 1), a child turned 90
    // degrees about z still reports x as 2, though its x axis lies along the parent's y.
    return parent_ ? Mul(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(const Vector3& p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    MarkChanged();
}

void Transform::SetRotation(const Quaternion& q) {
    localRotation_ = parent_ ? (Quaternion::Inverse(parent_->rotation()) * q).normalized() : q.normalized();
    MarkChanged();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    // Counts as two changes, so changeCount_ rises by 2.
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    // Scale, then rotate, then offset. Unrotated at (1, 0, 0) with scale 2, the point (3, 0, 0)
    // becomes (7, 0, 0) in the parent's space.
    Vector3 local = localPosition_ + localRotation_ * Mul(localScale_, p);
    return parent_ ? parent_->TransformPoint(local) : local;
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    // Undoes the ancestors first, from the root down, then this transform's steps in reverse: 7 -
    // 1 = 6, and 6 / 2 = 3.
    Vector3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
    return Div(Quaternion::Inverse(localRotation_) * (inParent - localPosition_), localScale_);
}

Vector3 Transform::TransformVector(const Vector3& v) const {
    // Leaves out the position, as a vector has length and direction but no place.
    Vector3 local = localRotation_ * Mul(localScale_, v);
    return parent_ ? parent_->TransformVector(local) : local;
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    Vector3 inParent = parent_ ? parent_->InverseTransformVector(v) : v;
    return Div(Quaternion::Inverse(localRotation_) * inParent, localScale_);
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

void Transform::Translate(const Vector3& delta, Space space) {
    SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& eulers, Space space) {
    Quaternion q = Quaternion::Euler(eulers);
    // Multiplying on the right turns about the object's own axes; on the left of the world
    // rotation, about the world's.
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float angle, Space space) {
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * Quaternion::AngleAxis(angle, axis));
    else
        SetRotation(Quaternion::AngleAxis(angle, axis) * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
    Quaternion q = Quaternion::AngleAxis(angle, axis);
    // Turns the offset from the pivot. Half a turn about y around (1, 0, 0) takes (3, 0, 0) to
    // (-1, 0, 0).
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    Vector3 dir = target - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    // Walks up from the new parent. With A over B over C, giving A the parent C meets A and
    // changes nothing. A null parent skips the loop.
    for (Transform* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    GameObject* go = gameObject();
    // All of these read through parent_, so they must be taken before the links change.
    bool wasActive = go->activeInHierarchy();
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    // An object is listed either among its parent's children or, without a parent, in its scene's
    // roots, so it leaves just one list.
    if (parent_) {
        auto& ch = parent_->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), this), ch.end());
    } else if (go->scene_) {
        auto& r = go->scene_->roots_;
        r.erase(std::remove(r.begin(), r.end(), go), r.end());
    }
    parent_ = newParent;
    // Detaching keeps the object in its current scene; attaching moves it to the parent's.
    Scene* targetScene = go->scene_;
    if (newParent) {
        newParent->children_.push_back(this);
        targetScene = newParent->gameObject()->scene_;
    } else if (targetScene) {
        targetScene->roots_.push_back(go);
    }
    if (targetScene != go->scene_) {
        // Descendants must follow into the new scene, and the explicit stack reaches them without
        // recursion.
        std::vector<Transform*> stack{this};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            t->gameObject()->scene_ = targetScene;
            for (Transform* c : t->children_) stack.push_back(c);
        }
    }
    if (keepWorld) {
        // A world scale of 6 under a parent scale of 2 is stored as 3. Without keepWorld the local
        // values stay, so the world pose may jump.
        localScale_ = newParent ? Div(ws, newParent->lossyScale()) : ws;
        SetRotation(wr);
        SetPosition(wp);
    }
    MarkChanged();
    // Comes last, when the links, scene and pose are final.
    World::Current().OnHierarchyActivationChanged(go, wasActive);
}

Transform* Transform::Find(const std::string& path) const {
    const Transform* cur = this;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '/')) {
        // Skips empty parts, so "a//b" means "a/b" and an empty path returns this transform.
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject()->name == part) {
                // The first child with the name wins; the search does not come back to try a later
                // namesake.
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform* other) const {
    // Starts at this transform, so it counts as a child of itself.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : std::vector<Transform*>{};
    if (parent_) {
        auto it = std::find(list.begin(), list.end(), this);
        return static_cast<int>(it - list.begin());
    }
    if (Scene* s = gameObject()->scene_) {
        auto& r = s->roots_;
        return static_cast<int>(std::find(r.begin(), r.end(), gameObject()) - r.begin());
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto move = [index](auto& v, auto* item) {
        auto it = std::find(v.begin(), v.end(), item);
        if (it == v.end()) return;
        v.erase(it);
        // The index applies after removal: moving A to 1 in A, B, C leaves B, C and then gives B,
        // A, C. Out-of-range values go to the nearest end.
        int i = std::clamp(index, 0, static_cast<int>(v.size()));
        v.insert(v.begin() + i, item);
    };
    if (parent_)
        move(parent_->children_, this);
    else if (Scene* s = gameObject()->scene_)
        move(s->roots_, gameObject());
}

void Transform::SetAsLastSibling() {
    // Relies on the clamp in SetSiblingIndex to land at the end.
    SetSiblingIndex(1 << 30);
}

void Transform::DetachChildren() {
    // SetParent erases from children_, so the loop needs its own copy.
    auto copy = children_;
    for (Transform* c : copy) c->SetParent(nullptr, true);
}

std::string Transform::GetPath() const {
    std::string path = gameObject()->name;
    // Puts ancestors in front, so the path begins with the root's own name.
    for (const Transform* t = parent_; t; t = t->parent_) path = t->gameObject()->name + "/" + path;
    return path;
}

}  // namespace Engine
