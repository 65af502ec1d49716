/*
 * Places root canvases on the screen, runs their layout, and turns the result into hit tests and a
 * draw list. Both of those go through UpdateLayoutIfDirty first and then CollectGraphics, which
 * walks the enabled roots and flattens them into entries in draw order. A full layout records the
 * roots, scales, screen size and layout version it was made for, and later checks compare against
 * that record. Canvases and selectables are held through handles, so dead ones can be skipped or
 * swept out. The renderer is tied to one window's GL context and is dropped with it.
 */
#include "engine/canvas/CanvasSystem.h"

#include <algorithm>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/CanvasRenderer.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/GraphicRaycaster.h"
#include "engine/canvas/LayoutInterfaces.h"
#include "engine/canvas/Mask.h"
#include "engine/canvas/RectMask2D.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/RectTransformUtility.h"
#include "engine/canvas/Selectable.h"
#include "engine/canvas/UINode.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputManager.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"

namespace Engine {

CanvasSystem::CanvasSystem() : events_(std::make_unique<EventSystem>(*this)) {
    // The input layer raises a touch's finger-down before its pointer event, so touch areas know the finger
    // by the time their pointer-down arrives.
    if (Runtime::Current())
        inputToken_ = InputManager::Current().pointerEvent.Connect([](const PointerEvent& e) {
            // The system is looked up on each event instead of captured, so the handler holds no
            // pointer that could outlive it.
            CanvasSystem* system = CanvasSystem::Current();
            if (!system) return;
            switch (e.type) {
                case PointerEvent::Type::Down:
                    system->events().PointerDown(e.pointerId, e.position);
                    break;
                case PointerEvent::Type::Move:
                    system->events().PointerMove(e.pointerId, e.position);
                    break;
                case PointerEvent::Type::Up:
                    system->events().PointerUp(e.pointerId, e.position);
                    break;
            }
        });
}

CanvasSystem::~CanvasSystem() {
    if (Runtime* runtime = Runtime::Current())
        if (auto* input = runtime->GetSystem<InputManager>()) input->pointerEvent.Disconnect(inputToken_);
    // The close listener captures this, so it must be removed before the object goes. The context
    // is made current first because the renderer deletes its GL objects only then. If the window's
    // context closed earlier, the listener has already cleared rendererWindow_ and the window is
    // not touched.
    if (rendererWindow_ && rendererCloseToken_) {
        rendererWindow_->MakeCurrent();
        rendererWindow_->RemoveContextCloseListener(rendererCloseToken_);
    }
    renderer_.reset();
}

CanvasSystem* CanvasSystem::Current() {
    Runtime* runtime = Runtime::Current();
    return runtime ? runtime->GetSystem<CanvasSystem>() : nullptr;
}

CanvasSystem& CanvasSystem::Get() {
    // Needs a current runtime; where there may be none, use Current and test for null.
    return Runtime::Current()->GetOrAddSystem<CanvasSystem>();
}

Vector2Int CanvasSystem::screenSize() const {
    return {Screen::width(), Screen::height()};
}

void CanvasSystem::Register(Canvas* canvas) {
    for (auto& h : canvases_)
        if (h.Get() == canvas) return;
    // The sequence breaks ties between roots with equal sorting orders, later registrations
    // drawing on top. A repeated Register returns above and keeps its place, while unregistering
    // and registering again moves the canvas to the end.
    canvas->sequence_ = nextSequence_++;
    canvases_.emplace_back(canvas);
}

void CanvasSystem::Unregister(Canvas* canvas) {
    // Handles whose canvas is already gone are swept out in the same pass.
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                   [canvas](const Handle<Canvas>& h) { return !h || h.Get() == canvas; }),
                    canvases_.end());
}

void CanvasSystem::AddSelectable(Selectable* selectable) {
    for (auto& h : selectables_)
        if (h.Get() == selectable) return;
    selectables_.emplace_back(selectable);
}

void CanvasSystem::RemoveSelectable(Selectable* selectable) {
    selectables_.erase(
        std::remove_if(selectables_.begin(), selectables_.end(),
                       [selectable](const Handle<Selectable>& h) { return !h || h.Get() == selectable; }),
        selectables_.end());
}

// The controller is a raw pointer, valid only while its owner lives, so the owner's handle is
// stored beside it and tested before each use. The settings value taken here is the baseline that
// UpdateLayoutIfDirty compares with.
void CanvasSystem::WatchLayoutSettings(Behaviour* owner, ILayoutController* controller) {
    for (const Watched& w : watched_)
        if (w.controller == controller) return;
    watched_.push_back({Handle<Behaviour>(owner), controller, controller->LayoutSettings()});
}

void CanvasSystem::UnwatchLayoutSettings(ILayoutController* controller) {
    std::erase_if(watched_,
                  [controller](const Watched& w) { return !w.owner || w.controller == controller; });
}

void CanvasSystem::ActiveRootCanvases(bool enabledOnly, std::vector<Canvas*>& roots) const {
    roots.clear();
    for (const auto& h : canvases_) {
        Canvas* c = h.Get();
        // Inactive and nested canvases are left out in both modes. Layout asks for disabled roots
        // too, so switching a canvas's enabled flag does not by itself make the layout dirty;
        // drawing and hit-testing ask for enabled ones only.
        if (!c || !c->gameObject()->activeInHierarchy() || !c->isRootCanvas()) continue;
        if (enabledOnly && !c->enabled()) continue;
        roots.push_back(c);
    }
    // Sequences are unique, so this order is total and a plain sort (no buffer) gives the stable result.
    std::sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->registrationSequence() < b->registrationSequence();
    });
}

std::vector<Canvas*> CanvasSystem::RootCanvases() const {
    std::vector<Canvas*> roots;
    ActiveRootCanvases(true, roots);
    return roots;
}

// Makes the root's rectangle the screen size in canvas units and lets the transform scale it back
// to pixels. On a 1600x1200 screen at scale 2 the size is 800x600, the centre (800, 600) and,
// without a parent, the local scale 2.
void CanvasSystem::UpdateRootCanvas(Canvas* canvas) {
    const Vector2Int screen = screenSize();
    const float scale = canvas->scaleFactor();
    RectTransform* rt = canvas->rectTransform();
    rt->SetAnchors(Vector2::zero(), Vector2::zero());
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta({screen.x / scale, screen.y / scale});
    Transform* t = canvas->transform();
    const Vector3 center{screen.x * 0.5f, screen.y * 0.5f, 0.0f};
    // The transform is written only where it differs, so a canvas already in place is not set
    // again on each layout.
    if (t->position() != center) t->SetPosition(center);
    if (t->rotation() != Quaternion::identity()) t->SetRotation(Quaternion::identity());
    const Vector3 parentScale = t->parent() ? t->parent()->lossyScale() : Vector3::one();
    // Dividing by the parent's scale cancels it, so the canvas ends at the wanted world scale:
    // scale 2 under a parent of 4 gives 0.5. An axis where the parent's scale is zero takes the
    // scale undivided.
    auto local = [scale](float parent) { return parent != 0.0f ? scale / parent : scale; };
    const Vector3 wanted{local(parentScale.x), local(parentScale.y), local(parentScale.z)};
    if (t->localScale() != wanted) t->SetLocalScale(wanted);
    rt->ApplyLayoutToSubtree();
}

namespace {

// Lists parents before their children, which LayoutTree relies on in both directions. The starting
// object's own active state is not tested; the roots passed in are already filtered.
void CollectActive(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* child : go->transform()->children())
        if (child->gameObject()->activeSelf()) CollectActive(child->gameObject(), out);
}

}  // namespace

// Sizes go up the tree, then rectangles come down it, one axis after the other. Each node's layout parts come
// from its UINode, so the passes make no type checks.
void CanvasSystem::LayoutTree(GameObject* root) {
    std::vector<GameObject*>& nodes = layoutNodes_;
    nodes.clear();
    CollectActive(root, nodes);
    auto calculate = [&](bool horizontal) {
        // The reverse of the collected order reaches children before their parent, so a parent's
        // sizes can be built from theirs.
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            const UINode& node = UINode::Of(*it);
            // The part is copied and the size read again each turn, so a list that changes during
            // the call leaves no stale iterator here.
            for (std::size_t i = 0; i < node.layout.size(); ++i) {
                const UINode::LayoutPart part = node.layout[i];
                if (!part.element || !part.component->isActiveAndEnabled()) continue;
                if (horizontal)
                    part.element->CalculateLayoutInputHorizontal();
                else
                    part.element->CalculateLayoutInputVertical();
            }
        }
    };
    auto set = [&](bool horizontal) {
        for (GameObject* go : nodes) {
            const UINode& node = UINode::Of(go);
            // Self controllers first: a group arranges children whose own size is settled.
            for (bool self : {true, false})
                for (std::size_t i = 0; i < node.layout.size(); ++i) {
                    const UINode::LayoutPart part = node.layout[i];
                    if (!part.controller || part.selfController != self ||
                        !part.component->isActiveAndEnabled())
                        continue;
                    if (horizontal)
                        part.controller->SetLayoutHorizontal();
                    else
                        part.controller->SetLayoutVertical();
                }
        }
    };
    // Widths are settled before any height is calculated, so a height may depend on the final
    // width, as wrapped text's does. Swapping the passes would feed it the widths of the previous
    // layout.
    calculate(true);
    set(true);
    calculate(false);
    set(false);
}

void CanvasSystem::UpdateCanvases() {
    // Layout code that asks for an update while one is running returns here; otherwise it would
    // recurse and overwrite layoutNodes_ during the walk.
    if (updating_) return;
    updating_ = true;
    ActiveRootCanvases(false, roots_);
    // The loop runs over this copy because roots_ is a shared buffer that other queries refill.
    // Scales are pushed in the same order, so index i in both lists means the same canvas.
    laidOutRoots_.assign(roots_.begin(), roots_.end());
    laidOutScales_.clear();
    for (Canvas* c : laidOutRoots_) {
        laidOutScales_.push_back(c->scaleFactor());
        UpdateRootCanvas(c);
        LayoutTree(c->gameObject());
    }
    // Read after the pass, so rectangle changes made by the layout itself do not count as new ones
    // at the next check.
    laidOutVersion_ = RectTransform::layoutVersion();
    laidOutScreen_ = screenSize();
    updating_ = false;
}

void CanvasSystem::UpdateLayoutIfDirty() {
    const Vector2Int screen = screenSize();
    bool dirty = laidOutVersion_ != RectTransform::layoutVersion() || laidOutScreen_.x != screen.x ||
                 laidOutScreen_.y != screen.y;
    // A layout group's public settings change without telling anyone.
    for (Watched& w : watched_) {
        if (!w.owner) continue;
        const std::size_t settings = w.controller->LayoutSettings();
        if (settings != w.settings) {
            // The loop does not stop at the first difference. Each changed value is stored now, so
            // several changes cost one layout rather than one per later check.
            w.settings = settings;
            dirty = true;
        }
    }
    // A root canvas shown, hidden, re-sorted or rescaled changes the layout without touching a rectangle.
    if (!dirty) {
        ActiveRootCanvases(false, roots_);
        // The lists are compared in order, so a re-sort counts as a change. Equal lists have equal
        // lengths, which keeps the index into laidOutScales_ in range.
        dirty = roots_ != laidOutRoots_;
        for (size_t i = 0; !dirty && i < roots_.size(); ++i)
            dirty = roots_[i]->scaleFactor() != laidOutScales_[i];
    }
    if (dirty) UpdateCanvases();
}

void CanvasSystem::RefreshSelectables() {
    for (size_t i = 0; i < selectables_.size(); ++i)
        if (Selectable* s = selectables_[i].Get(); s && s->isActiveAndEnabled()) s->RefreshState();
}

namespace {

// Passed by value down the walk, so what a node adds reaches its descendants but not its siblings.
struct WalkState {
    float alpha = 1.0f;
    bool blocksRaycasts = true;
    bool raycastEnabled = false;
    bool clipped = false;
    Rect clipRect;
};

struct Layer {
    int sortingOrder = 0;
    std::vector<CanvasGraphicEntry> entries;
};

Rect Intersect(const Rect& a, const Rect& b) {
    const float xMin = Mathf::Max(a.xMin(), b.xMin()), yMin = Mathf::Max(a.yMin(), b.yMin());
    const float xMax = Mathf::Min(a.xMax(), b.xMax()), yMax = Mathf::Min(a.yMax(), b.yMax());
    // Rectangles that do not meet give an empty one instead of a negative size: x ranges 0 to 10
    // and 20 to 30 give xMin 20 and xMax 10, which is raised to 20, so the width is 0.
    return Rect::MinMaxRect(xMin, yMin, Mathf::Max(xMin, xMax), Mathf::Max(yMin, yMax));
}

// Appends the node's graphic, then its active children's, to the layer given by index. An index is
// used because push_back may move the layers. The order of steps matters: canvas and groups apply
// to the node's own graphic, its masks only to what lies below.
void Walk(GameObject* go, WalkState s, size_t layer, bool isRoot, std::vector<Layer>& layers) {
    const UINode& node = UINode::Of(go);
    if (Canvas* c = node.canvas; c && !isRoot) {
        // A disabled nested canvas hides its whole subtree. One without overrideSorting stays in
        // its parent's layer; with it, a new layer starts but alpha, raycast state and clip are
        // still inherited.
        if (!c->enabled()) return;
        if (c->overrideSorting) {
            layers.push_back({c->sortingOrder, {}});
            layer = layers.size() - 1;
        }
    }
    if (GraphicRaycaster* r = node.raycaster) s.raycastEnabled = r->enabled();
    for (CanvasGroup* g : node.groups) {
        if (!g->enabled()) continue;
        // Such a group starts afresh: under a parent alpha of 0.5, its own 0.5 stays 0.5, where an
        // ordinary group would give 0.25.
        if (g->ignoreParentGroups) {
            s.alpha = g->alpha;
            s.blocksRaycasts = g->blocksRaycasts;
        } else {
            s.alpha *= g->alpha;
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
        }
    }
    Mask* mask = node.mask;
    if (mask && !mask->enabled()) mask = nullptr;
    RectMask2D* rectMask = node.rectMask;
    if (rectMask && !rectMask->enabled()) rectMask = nullptr;
    if (Graphic* g = node.graphic; g && g->enabled()) {
        CanvasGraphicEntry e;
        e.graphic = g;
        e.sortingOrder = layers[layer].sortingOrder;
        e.alpha = s.alpha;
        e.blocksRaycasts = s.blocksRaycasts;
        e.raycastEnabled = s.raycastEnabled;
        e.drawn = !mask || mask->showMaskGraphic;
        // Hits respect the clip even when the graphic is not maskable and so draws outside it.
        e.hitClipped = s.clipped;
        e.hitClipRect = s.clipRect;
        e.clipped = s.clipped && g->maskable;
        e.clipRect = s.clipRect;
        layers[layer].entries.push_back(e);
    }
    // Narrowed only after the entry is made, so a mask's own graphic is clipped by masks above it
    // and not by itself. Both kinds of mask clip to the node's bounds rectangle.
    if (mask || rectMask) {
        const Rect bounds = RectTransformUtility::CanvasBounds(RectTransform::Of(go));
        s.clipRect = s.clipped ? Intersect(s.clipRect, bounds) : bounds;
        s.clipped = true;
    }
    for (Transform* child : go->transform()->children())
        if (child->gameObject()->activeSelf()) Walk(child->gameObject(), s, layer, false, layers);
}

}  // namespace

std::vector<CanvasGraphicEntry> CanvasSystem::CollectGraphics() {
    std::vector<Layer> layers;
    ActiveRootCanvases(true, roots_);
    for (Canvas* root : roots_) {
        layers.push_back({root->sortingOrder, {}});
        Walk(root->gameObject(), WalkState{}, layers.size() - 1, true, layers);
    }
    // Stability keeps layers of equal order as the walk made them: a root, then its overriding
    // canvases, then the next root. Sorting whole layers keeps each one's hierarchy order intact.
    std::stable_sort(layers.begin(), layers.end(),
                     [](const Layer& a, const Layer& b) { return a.sortingOrder < b.sortingOrder; });
    std::vector<CanvasGraphicEntry> out;
    for (Layer& l : layers) out.insert(out.end(), l.entries.begin(), l.entries.end());
    return out;
}

std::vector<RaycastResult> CanvasSystem::RaycastAll(Vector2 screenPoint) {
    UpdateLayoutIfDirty();
    const std::vector<CanvasGraphicEntry> entries = CollectGraphics();
    std::vector<RaycastResult> hits;
    // Walks from last drawn to first, so the topmost hit comes first. An entry with drawn false
    // can still be hit, and depth is its index in draw order.
    for (int i = static_cast<int>(entries.size()) - 1; i >= 0; --i) {
        const CanvasGraphicEntry& e = entries[i];
        if (!e.raycastEnabled || !e.blocksRaycasts || !e.graphic->raycastTarget) continue;
        if (e.hitClipped && !e.hitClipRect.Contains(screenPoint)) continue;
        if (!e.graphic->Raycast(screenPoint)) continue;
        RaycastResult r;
        r.gameObject.Reset(e.graphic->gameObject());
        r.graphic.Reset(e.graphic);
        r.sortingOrder = e.sortingOrder;
        r.depth = i;
        r.screenPosition = screenPoint;
        hits.push_back(r);
    }
    return hits;
}

CanvasDrawList CanvasSystem::BuildDrawList() {
    // Layout must come first, since clip rectangles are taken from the laid-out bounds while
    // collecting.
    UpdateLayoutIfDirty();
    return CanvasDrawList::Build(CollectGraphics(), screenSize());
}

// Layout only runs when something it depends on changed; the shown state of controls follows every frame.
void CanvasSystem::OnUIPass() {
    UpdateLayoutIfDirty();
    // Runs after layout; if a refresh alters the layout, BuildDrawList checks again before
    // drawing.
    RefreshSelectables();
}

void CanvasSystem::OnRender() {
    RenderSystem* render = RenderSystem::Find();
    if (render && render->drawing() && render->window()) DrawFrame();
}

// The render system has bound the frame's target in its context; the UI goes over the 3D picture.
void CanvasSystem::DrawFrame() {
    Window* window = RenderSystem::Find()->window();
    // GL objects belong to one context, so a new window, or a new context in the same window,
    // needs a new renderer. The old listener is removed first so that it cannot later reset the
    // new renderer.
    if (window != rendererWindow_ || (renderer_ && renderer_->context() != window->glContext())) {
        if (rendererWindow_ && rendererCloseToken_)
            rendererWindow_->RemoveContextCloseListener(rendererCloseToken_);
        renderer_.reset();
        rendererWindow_ = window;
        rendererCloseToken_ = window->AddContextCloseListener([this] {
            // Clearing the window as well makes the next frame take the branch above and register
            // a new listener.
            renderer_.reset();
            rendererWindow_ = nullptr;
            rendererCloseToken_ = 0;
        });
    }
    if (!renderer_) renderer_ = std::make_unique<CanvasRenderer>();
    renderer_->Render(BuildDrawList());
}

}  // namespace Engine
