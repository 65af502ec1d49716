#pragma once
#include <set>

#include "engine/canvas/EnumNames.h"
#include "engine/canvas/EventHandlers.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/PointerEventData.h"
#include "engine/canvas/Sprite.h"
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace Engine {

class Image;

// Tint colours per state; the target graphic's tint becomes the state's colour times the multiplier.
struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f};
    Color pressedColor{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1.0f};
    Color selectedColor{245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f};
    Color disabledColor{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 128.0f / 255.0f};
    float colorMultiplier = 1.0f;
    static void Reflect(Reflector<ColorBlock>& r) {
        r.Field("normalColor", &ColorBlock::normalColor)
            .Field("highlightedColor", &ColorBlock::highlightedColor)
            .Field("pressedColor", &ColorBlock::pressedColor)
            .Field("selectedColor", &ColorBlock::selectedColor)
            .Field("disabledColor", &ColorBlock::disabledColor)
            .Field("colorMultiplier", &ColorBlock::colorMultiplier);
    }
};

// Sprites per state for sprite-swap transitions; an empty one shows the image's own sprite.
struct SpriteState {
    SpritePtr highlightedSprite;
    SpritePtr pressedSprite;
    SpritePtr selectedSprite;
    SpritePtr disabledSprite;
    static void Reflect(Reflector<SpriteState>& r) {
        r.Field("highlightedSprite", &SpriteState::highlightedSprite)
            .Field("pressedSprite", &SpriteState::pressedSprite)
            .Field("selectedSprite", &SpriteState::selectedSprite)
            .Field("disabledSprite", &SpriteState::disabledSprite);
    }
};

// A control that reacts to pointers: it tracks which pointers are over it and which hold it down, shows its
// state (disabled, pressed, selected, highlighted, normal; the first that applies) on its target graphic, and
// is interactable only when it and every canvas group above allow it.
class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    enum class Transition { None, ColorTint, SpriteSwap };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    const char* TypeName() const override { return "Selectable"; }
    static void Reflect(Reflector<Selectable>& r) { ReflectSelectable(r); }

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    SpriteState spriteState;
    Handle<Graphic> targetGraphic;

    // The target graphic as an image (sprite swap needs one).
    Image* image() const;
    bool IsInteractable() const;
    SelectionState currentSelectionState() const;
    // Makes this the event system's selected object.
    void Select();
    // Shows the current state if it changed (the UI pass calls this before drawing).
    void RefreshState();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    bool isPointerDown() const { return !pressedBy_.empty(); }
    bool isPointerInside() const { return !insideOf_.empty(); }
    bool hasSelection() const;
    virtual void DoStateTransition(SelectionState state);

    template <class T>
    static void ReflectSelectable(Reflector<T>& r);

private:
    std::set<int> pressedBy_;
    std::set<int> insideOf_;
    bool shown_ = false;
    SelectionState shownState_ = SelectionState::Normal;
};

TOLVARAN_ENUM_NAMES(Selectable::Transition, "None", "ColorTint", "SpriteSwap");

// Fields named through the concrete type (member pointers of the base convert to it), so that in-file
// references such as targetGraphic resolve into the component itself.
template <class T>
void Selectable::ReflectSelectable(Reflector<T>& r) {
    r.template Field<bool>("interactable", &T::interactable)
        .template Field<Transition>("transition", &T::transition)
        .template Field<ColorBlock>("colors", &T::colors)
        .template Field<SpriteState>("spriteState", &T::spriteState)
        .template Field<Handle<Graphic>>("targetGraphic", &T::targetGraphic);
}

}  // namespace Engine
