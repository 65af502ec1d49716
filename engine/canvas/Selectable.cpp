/*
 * Turns pointer events and selection into one visible state on a target graphic. The pointer
 * handlers record pointer ids in two sets and then call RefreshState, which works out the state
 * from those sets, the event system and interactability, and passes it to DoStateTransition only
 * when it differs from the one last shown. Selection and the plain interactable field can change
 * without a handler here, so such a change shows at the next RefreshState.
 */
#include "engine/canvas/Selectable.h"

#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/CanvasSystem.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Image.h"
#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(Selectable, "Selectable");

Image* Selectable::image() const {
    return dynamic_cast<Image*>(targetGraphic.Get());
}

bool Selectable::IsInteractable() const {
    return interactable && CanvasGroup::AllowsInteraction(gameObject());
}

bool Selectable::hasSelection() const {
    EventSystem* es = EventSystem::current();
    return es && es->currentSelectedGameObject() == gameObject();
}

// The order of the tests is the priority. While a pointer holds the control it is Pressed even
// though that pointer is also inside, and after the release it stays Selected rather than
// Highlighted if the press selected it.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (isPointerDown()) return SelectionState::Pressed;
    if (hasSelection()) return SelectionState::Selected;
    if (isPointerInside()) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Select() {
    if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(gameObject());
}

void Selectable::RefreshState() {
    const SelectionState state = currentSelectionState();
    // shown_ is false until a state has been shown since enabling, so the first call gets through
    // even if the state equals the stale shownState_.
    if (shown_ && state == shownState_) return;
    shown_ = true;
    shownState_ = state;
    DoStateTransition(state);
}

void Selectable::DoStateTransition(SelectionState state) {
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    if (transition == Transition::ColorTint) {
        Color c = colors.normalColor;
        switch (state) {
            case SelectionState::Normal:
                c = colors.normalColor;
                break;
            case SelectionState::Highlighted:
                c = colors.highlightedColor;
                break;
            case SelectionState::Pressed:
                c = colors.pressedColor;
                break;
            case SelectionState::Selected:
                c = colors.selectedColor;
                break;
            case SelectionState::Disabled:
                c = colors.disabledColor;
                break;
        }
        g->CrossFadeColor(c * colors.colorMultiplier);
    } else if (transition == Transition::SpriteSwap) {
        Image* img = image();
        if (!img) return;
        // Normal leaves this empty, which clears the override and brings back the image's own
        // sprite.
        SpritePtr s;
        switch (state) {
            case SelectionState::Normal:
                break;
            case SelectionState::Highlighted:
                s = spriteState.highlightedSprite;
                break;
            case SelectionState::Pressed:
                s = spriteState.pressedSprite;
                break;
            case SelectionState::Selected:
                s = spriteState.selectedSprite;
                break;
            case SelectionState::Disabled:
                s = spriteState.disabledSprite;
                break;
        }
        img->SetOverrideSprite(s);
    }
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    if (IsInteractable()) Select();
    // Recorded even when not interactable, so a control that becomes interactable while held shows
    // as pressed.
    pressedBy_.insert(eventData.pointerId);
    RefreshState();
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
    pressedBy_.erase(eventData.pointerId);
    RefreshState();
}

void Selectable::OnPointerEnter(PointerEventData& eventData) {
    // Ids rather than a flag: with two pointers inside, one leaving does not end the highlight.
    insideOf_.insert(eventData.pointerId);
    RefreshState();
}

void Selectable::OnPointerExit(PointerEventData& eventData) {
    insideOf_.erase(eventData.pointerId);
    RefreshState();
}

void Selectable::Awake() {
    // Only fills a gap; a target that is already set is kept.
    if (!targetGraphic) targetGraphic.Reset(GetComponent<Graphic>());
}

void Selectable::OnEnable() {
    // OnDisable took the tint or sprite off, so the state must be applied again even if it is the
    // same one.
    shown_ = false;
    RefreshState();
    CanvasSystem::Get().AddSelectable(this);
}

// Pointers that were on it are forgotten: a disabled control gets no up, and must not come back pressed.
void Selectable::OnDisable() {
    if (CanvasSystem* system = CanvasSystem::Current()) system->RemoveSelectable(this);
    pressedBy_.clear();
    insideOf_.clear();
    // hasSelection() is true only when there is a current event system, so the pointer needs no
    // check of its own.
    if (hasSelection()) EventSystem::current()->SetSelectedGameObject(nullptr);
    shown_ = false;
    if (Graphic* g = targetGraphic.Get()) {
        if (transition == Transition::ColorTint)
            g->CrossFadeColor(Color::white());
        else if (transition == Transition::SpriteSwap)
            if (Image* img = image()) img->SetOverrideSprite(nullptr);
    }
}

}  // namespace Engine
