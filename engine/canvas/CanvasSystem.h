#pragma once
#include <memory>
#include <vector>

#include "engine/canvas/CanvasDrawList.h"
#include "engine/canvas/PointerEventData.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2Int.h"

namespace Engine {

class Canvas;
class CanvasRenderer;
class EventSystem;
class GameObject;
class Graphic;
class RectTransform;
class Selectable;
class Window;

// One graphic in draw order, with what the nodes above it contribute.
struct CanvasGraphicEntry {
    Graphic* graphic = nullptr;
    int sortingOrder = 0;
    // Product of the canvas groups above.
    float alpha = 1.0f;
    bool blocksRaycasts = true;
    // An enabled raycaster governs this graphic's canvas.
    bool raycastEnabled = false;
    // Drawn at all: false for a mask's own graphic with showMaskGraphic off.
    bool drawn = true;
    // Scissor for drawing (only for maskable graphics) and the clip that pointer hits respect (always).
    bool clipped = false;
    Rect clipRect;
    bool hitClipped = false;
    Rect hitClipRect;
};

// The UI service of a runtime: places root canvases on the screen (Screen's size), runs layout before
// drawing, keeps the pointer event system, which hears the input layer's pointer events, hit-tests, and
// builds the draw list that it draws over the frame whenever the render system is drawing one.
class CanvasSystem : public EngineSystem {
public:
    CanvasSystem();
    ~CanvasSystem() override;

    // The current runtime's system, or null (no runtime, or no canvas yet).
    static CanvasSystem* Current();
    // The current runtime's system, made on first use.
    static CanvasSystem& Get();

    // The screen in pixels: Screen's size (the window's drawable size, or the headless output size).
    Vector2Int screenSize() const;

    EventSystem& events() { return *events_; }

    // Root canvas placement, layout groups and fitters, and selectable visuals, for every canvas.
    void UpdateCanvases();
    // The same, only when some rectangle or layout input changed since the last update.
    void UpdateLayoutIfDirty();

    // Visible graphics in draw order: root canvases by sorting order, nested overriding canvases among them,
    // and hierarchy order within a canvas.
    std::vector<CanvasGraphicEntry> CollectGraphics();
    // Graphics under a screen point, nearest first.
    std::vector<RaycastResult> RaycastAll(Vector2 screenPoint);
    // Meshes in canvas space, batched by texture, material and clip.
    CanvasDrawList BuildDrawList();

    // Made in the render system's context the first time a frame is drawn; null before (and headless).
    CanvasRenderer* renderer() { return renderer_.get(); }

    // Root canvases, enabled ones only, in draw order.
    std::vector<Canvas*> RootCanvases() const;
    void Register(Canvas* canvas);
    void Unregister(Canvas* canvas);
    // Enabled selectables, whose shown state the UI pass refreshes every frame.
    void AddSelectable(Selectable* selectable);
    void RemoveSelectable(Selectable* selectable);
    // Fits a root canvas to the screen at its scale factor.
    void UpdateRootCanvas(Canvas* canvas);

    // Its OnRender comes after the render system's 3D pass (-1000) and before the developer overlay (1000).
    int SystemOrder() const override { return 500; }
    void OnUIPass() override;
    void OnRender() override;

private:
    // Fills `out` (kept by the caller so the frame reuses its capacity).
    void ActiveRootCanvases(bool enabledOnly, std::vector<Canvas*>& out) const;
    void LayoutTree(GameObject* root);
    void RefreshSelectables();
    void DrawFrame();

    std::unique_ptr<EventSystem> events_;
    std::unique_ptr<CanvasRenderer> renderer_;
    Window* rendererWindow_ = nullptr;
    int rendererCloseToken_ = 0;
    int inputToken_ = 0;
    Vector2Int laidOutScreen_;
    std::vector<Handle<Canvas>> canvases_;
    uint64_t nextSequence_ = 1;
    uint64_t laidOutVersion_ = 0;
    bool updating_ = false;
    // Per-frame buffers kept for their capacity.
    std::vector<Canvas*> roots_;
    std::vector<GameObject*> layoutNodes_;
    // What the last layout was made for, beside the version and the screen: the roots and their scales.
    std::vector<Canvas*> laidOutRoots_;
    std::vector<float> laidOutScales_;
    std::vector<Handle<Selectable>> selectables_;
};

}  // namespace Engine
