/*
 * Computes rectangles from anchors, pivot and size, and keeps the anchored position and the
 * Transform's local position in step. Rectangles are cached against one global version, so a bump
 * anywhere makes each recompute on its next read. Sync pulls in moves made directly on the
 * Transform, and ApplyPosition pushes the anchored position back out and records what it wrote.
 * Setters that reshape the rectangle sync first, change their fields, then call RectChanged to lay
 * out the subtree.
 */
#include "engine/canvas/RectTransform.h"

#include "engine/canvas/UINode.h"
#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(RectTransform, "RectTransform");

namespace {
uint64_t gLayoutVersion = 1;

bool SameXY(const Vector3& a, const Vector3& b) {
    return a.x == b.x && a.y == b.y;
}
// Exact: setting a value that is already there must not count as a layout change.
bool Same(Vector2 a, Vector2 b) {
    return a.x == b.x && a.y == b.y;
}
}  // namespace

uint64_t RectTransform::layoutVersion() {
    return gLayoutVersion;
}
void RectTransform::BumpLayoutVersion() {
    ++gLayoutVersion;
}

// Goes through the setters, so loaded values are laid out like any others.
void RectTransform::Reflect(Reflector<RectTransform>& r) {
    r.Property<Vector2>(
         "anchorMin", [](const RectTransform& t) { return t.anchorMin(); },
         [](RectTransform& t, Vector2 v) { t.SetAnchorMin(v); })
        .Property<Vector2>(
            "anchorMax", [](const RectTransform& t) { return t.anchorMax(); },
            [](RectTransform& t, Vector2 v) { t.SetAnchorMax(v); })
        .Property<Vector2>(
            "pivot", [](const RectTransform& t) { return t.pivot(); },
            [](RectTransform& t, Vector2 v) { t.SetPivot(v); })
        .Property<Vector2>(
            "anchoredPosition", [](const RectTransform& t) { return t.anchoredPosition(); },
            [](RectTransform& t, Vector2 v) { t.SetAnchoredPosition(v); })
        .Property<Vector2>(
            "sizeDelta", [](const RectTransform& t) { return t.sizeDelta(); },
            [](RectTransform& t, Vector2 v) { t.SetSizeDelta(v); });
}

// Adds the component when the object lacks one, so a lookup can change the object.
RectTransform* RectTransform::Of(GameObject* go) {
    if (!go) return nullptr;
    if (RectTransform* rt = UINode::Of(go).rect) return rt;
    return go->AddComponent<RectTransform>();
}

RectTransform* RectTransform::parentRect() const {
    if (!gameObject()) return nullptr;
    Transform* p = transform()->parent();
    return p ? UINode::Of(p->gameObject()).rect : nullptr;
}

// The result is relative to the node's own pivot. With a parent 800 wide, anchors 0 to 1, a
// sizeDelta of -20 and pivot 0.5, the width is 780 and xMin is -390. The anchored position plays
// no part, so moving a node needs no version bump.
Rect RectTransform::rect() const {
    if (cachedVersion_ == gLayoutVersion) return cachedRect_;
    Vector2 parentSize;
    if (const RectTransform* p = parentRect()) parentSize = p->rect().size();
    const Vector2 size = parentSize * (anchorMax_ - anchorMin_) + sizeDelta_;
    cachedRect_ = Rect(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);
    cachedVersion_ = gLayoutVersion;
    return cachedRect_;
}

// The point of the parent's rectangle the anchored position is measured from: the anchors blended by the
// pivot.
Vector2 RectTransform::AnchorReference() const {
    const RectTransform* p = parentRect();
    if (!p) return Vector2::zero();
    // The parent's rectangle is relative to its own pivot: at width 800 and pivot 0.5 it starts at
    // -400, so an anchor of 1 gives -400 + 800 = 400.
    const Rect pr = p->rect();
    const Vector2 anchor{Mathf::LerpUnclamped(anchorMin_.x, anchorMax_.x, pivot_.x),
                         Mathf::LerpUnclamped(anchorMin_.y, anchorMax_.y, pivot_.y)};
    return {pr.x + pr.width * anchor.x, pr.y + pr.height * anchor.y};
}

void RectTransform::Sync() const {
    if (!gameObject()) return;
    const Transform* t = transform();
    if (!initialised_) {
        initialised_ = true;
        // On first use the anchored position is derived from where the Transform stands, unless
        // one was set before there was a game object.
        if (!anchoredGiven_) anchoredPosition_ = Vector2(t->localPosition()) - AnchorReference();
        ApplyPosition();
        return;
    }
    if (t->changeCount() == appliedChange_) return;
    const Vector3 local = t->localPosition();
    // Only a moved x or y says something about the anchored position (rotation, scale and z changes do not);
    // a reparent that kept the local values keeps the anchored position and is laid out against the new
    // parent.
    if (!SameXY(local, appliedLocal_)) {
        // Under the same parent, the move is measured from the reference last applied, so a parent
        // resize is not mistaken for a move. If the reference was -400 and is now -500, a local x
        // of -380 still means an anchored 20, not 120. A new parent has no such history, so its
        // current reference is used.
        const Vector2 reference = parentRect() == appliedParent_ ? appliedReference_ : AnchorReference();
        anchoredPosition_ = Vector2(local) - reference;
    }
    ApplyPosition();
}

void RectTransform::ApplyPosition() const {
    if (!gameObject()) return;
    Transform* t = transform();
    const Vector2 reference = AnchorReference();
    const Vector3 local = t->localPosition();
    const Vector3 wanted{reference.x + anchoredPosition_.x, reference.y + anchoredPosition_.y, local.z};
    // Only x and y are driven; z stays as the Transform has it.
    if (!SameXY(local, wanted)) t->SetLocalPosition(wanted);
    appliedLocal_ = wanted;
    appliedReference_ = reference;
    appliedParent_ = parentRect();
    // Read after the write above, so that Sync does not take this class's own change for an
    // outside move.
    appliedChange_ = t->changeCount();
}

void RectTransform::ApplyLayoutToSubtree() {
    if (!gameObject()) return;
    Sync();
    // Needed even after Sync, which returns early when this Transform is unchanged although its
    // parent's rectangle may have changed.
    ApplyPosition();
    // A child without a RectTransform ends the walk, as nodes below it find no parent rectangle
    // and do not depend on this one.
    for (Transform* child : transform()->children())
        if (RectTransform* rt = UINode::Of(child->gameObject()).rect) rt->ApplyLayoutToSubtree();
}

void RectTransform::RectChanged() {
    // The bump must come first, or the layout below would read outdated cached rectangles.
    BumpLayoutVersion();
    ApplyLayoutToSubtree();
}

Vector2 RectTransform::anchoredPosition() const {
    Sync();
    return anchoredPosition_;
}

Vector3 RectTransform::anchoredPosition3D() const {
    const Vector2 a = anchoredPosition();
    return {a.x, a.y, gameObject() ? transform()->localPosition().z : 0.0f};
}

// Distance from the lower-left anchor to the rectangle's lower-left corner: anchored 20, sizeDelta
// 100 and pivot 0.5 give -30, and offsetMax gives 70.
Vector2 RectTransform::offsetMin() const {
    return anchoredPosition() - Vector2::Scale(sizeDelta_, pivot_);
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Vector2::Scale(sizeDelta_, Vector2::one() - pivot_);
}

// The anchored position is kept, so the node may move. With a parent 800 wide and all pivots 0.5,
// lowering x from 0.5 to 0 while the maximum stays 0.5 shifts the reference from 0 to -200 and
// widens the node by 400.
void RectTransform::SetAnchorMin(Vector2 v) {
    if (Same(v, anchorMin_)) return;
    // A pending outside move has to be converted with the old anchors, before they change.
    Sync();
    anchorMin_ = v;
    RectChanged();
}

void RectTransform::SetAnchorMax(Vector2 v) {
    if (Same(v, anchorMax_)) return;
    Sync();
    anchorMax_ = v;
    RectChanged();
}

// Changes both anchors with a single layout of the subtree.
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    if (Same(min, anchorMin_) && Same(max, anchorMax_)) return;
    Sync();
    anchorMin_ = min;
    anchorMax_ = max;
    RectChanged();
}

// Keeps the anchored position, so the rectangle shifts: at width 100 with coinciding anchors,
// going from pivot 0.5 to 0 moves it right by 50.
void RectTransform::SetPivot(Vector2 v) {
    if (Same(v, pivot_)) return;
    Sync();
    pivot_ = v;
    RectChanged();
}

void RectTransform::SetSizeDelta(Vector2 v) {
    if (Same(v, sizeDelta_)) return;
    Sync();
    sizeDelta_ = v;
    RectChanged();
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    Sync();
    anchoredPosition_ = v;
    // Tells the first Sync to keep this value instead of deriving one from the Transform.
    if (!gameObject()) anchoredGiven_ = true;
    ApplyPosition();
}

void RectTransform::SetAnchoredPosition3D(Vector3 v) {
    SetAnchoredPosition(Vector2(v));
    if (!gameObject()) return;
    Transform* t = transform();
    Vector3 local = t->localPosition();
    if (local.z != v.z) {
        local.z = v.z;
        t->SetLocalPosition(local);
        // Records the z write as already applied, so the next Sync has nothing to pick up.
        appliedLocal_ = local;
        appliedChange_ = t->changeCount();
    }
}

// Moves the lower-left corner and leaves the upper-right in place. From anchored 20, size 100 and
// pivot 0.5, changing -30 to -50 gives size 120 and anchored 10, so offsetMax stays 70.
void RectTransform::SetOffsetMin(Vector2 v) {
    const Vector2 offset = v - offsetMin();
    Sync();
    sizeDelta_ -= offset;
    anchoredPosition_ += Vector2::Scale(offset, Vector2::one() - pivot_);
    RectChanged();
}

void RectTransform::SetOffsetMax(Vector2 v) {
    const Vector2 offset = v - offsetMax();
    Sync();
    sizeDelta_ += offset;
    anchoredPosition_ += Vector2::Scale(offset, pivot_);
    RectChanged();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    Vector2 parentSize;
    if (const RectTransform* p = parentRect()) parentSize = p->rect().size();
    Vector2 delta = sizeDelta_;
    // Removes the part the anchors already supply: a size of 300 under an 800 wide parent with
    // anchors 0 to 1 needs a delta of -500.
    delta[i] = size - parentSize[i] * (anchorMax_[i] - anchorMin_[i]);
    SetSizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool fromEnd = edge == Edge::Top || edge == Edge::Right;
    Sync();
    const float anchor = fromEnd ? 1.0f : 0.0f;
    // The position is that of the pivot, measured from the chosen edge. Top with inset 10, size 40
    // and pivot 0.5 gives -10 - 20 = -30.
    const float position = fromEnd ? -inset - size * (1.0f - pivot_[axis]) : inset + size * pivot_[axis];
    // Layout groups place children through here, so an unchanged size must not bump the version. A
    // position change alone leaves the rectangles below valid.
    if (anchorMin_[axis] == anchor && anchorMax_[axis] == anchor && sizeDelta_[axis] == size) {
        if (anchoredPosition_[axis] != position) {
            anchoredPosition_[axis] = position;
            ApplyPosition();
        }
        return;
    }
    anchorMin_[axis] = anchor;
    anchorMax_[axis] = anchor;
    sizeDelta_[axis] = size;
    anchoredPosition_[axis] = position;
    RectChanged();
}

// Corner order is bottom left, top left, top right, bottom right.
void RectTransform::GetLocalCorners(Vector3 corners[4]) const {
    const Rect r = rect();
    corners[0] = {r.xMin(), r.yMin(), 0.0f};
    corners[1] = {r.xMin(), r.yMax(), 0.0f};
    corners[2] = {r.xMax(), r.yMax(), 0.0f};
    corners[3] = {r.xMax(), r.yMin(), 0.0f};
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    GetLocalCorners(corners);
    if (!gameObject()) return;
    // Brings the Transform up to date before its matrix is used. Without a game object the corners
    // stay local.
    Sync();
    for (int i = 0; i < 4; ++i) corners[i] = transform()->TransformPoint(corners[i]);
}

void RectTransform::Awake() {
    ApplyLayoutToSubtree();
}

// Activation changes which children a layout group arranges.
void RectTransform::OnEnable() {
    BumpLayoutVersion();
}
void RectTransform::OnDisable() {
    BumpLayoutVersion();
}

}  // namespace Engine
