#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace Engine {

class RectTransform;

// A screen-space overlay: the root of a UI tree, drawn over the 3D view. A canvas that is switched off is
// neither drawn nor hit, and neither is anything under it (nested canvases included). Root canvases draw in
// ascending sortingOrder (ties in the order they were first enabled); a nested canvas draws with its parent
// unless it overrides sorting, in which case its own sortingOrder places it among the others.
class Canvas : public Behaviour {
public:
    const char* TypeName() const override { return "Canvas"; }
    static void Reflect(Reflector<Canvas>& r) {
        r.Field("sortingOrder", &Canvas::sortingOrder)
            .Field("overrideSorting", &Canvas::overrideSorting)
            .Field("scaleFactor", &Canvas::scaleFactor_);
    }

    int sortingOrder = 0;
    bool overrideSorting = false;

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // Canvas units to screen pixels: the scaler's factor when the root has an enabled CanvasScaler.
    float scaleFactor() const;
    void SetScaleFactor(float factor);
    // The order this canvas draws at: its own when root or overriding, else its parent canvas's.
    int renderOrder() const;
    RectTransform* rectTransform() const;
    // The order in which canvases were first enabled breaks sorting ties.
    uint64_t registrationSequence() const { return sequence_; }

    void OnEnable() override;
    void OnDestroy() override;

private:
    friend class CanvasSystem;
    float scaleFactor_ = 1.0f;
    uint64_t sequence_ = 0;
};

}  // namespace Engine
