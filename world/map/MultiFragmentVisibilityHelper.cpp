/*
 * Keeps a count of the listed fragments that are on, starting from their state in Awake and
 * following their Enabled and Disabled signals, and shows the object while the count is above
 * zero.
 */
#include "world/map/MultiFragmentVisibilityHelper.h"

#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"

TOLVARAN_COMPONENT(MultiFragmentVisibilityHelper, "MultiFragmentVisibilityHelper");

void MultiFragmentVisibilityHelper::Awake() {
    for (const Engine::Handle<MapFragment>& handle : fragments) {
        MapFragment* fragment = handle.Get();
        if (!fragment) continue;
        fragment->Enabled.Connect(this, &MultiFragmentVisibilityHelper::OnFragmentEnabled);
        fragment->Disabled.Connect(this, &MultiFragmentVisibilityHelper::OnFragmentDisabled);
        // Fragments already on are counted here; otherwise their later Disabled signal would take
        // the count below zero.
        if (fragment->gameObject()->activeInHierarchy()) ++loadedFragments_;
    }
    // With an empty list, or with no fragment on, the object hides at once.
    UpdateVisibility();
}

void MultiFragmentVisibilityHelper::OnDestroy() {
    for (const Engine::Handle<MapFragment>& handle : fragments) {
        MapFragment* fragment = handle.Get();
        // A listed fragment may be destroyed before this object.
        if (!fragment) continue;
        fragment->Enabled.Disconnect(this, &MultiFragmentVisibilityHelper::OnFragmentEnabled);
        fragment->Disabled.Disconnect(this, &MultiFragmentVisibilityHelper::OnFragmentDisabled);
    }
}

void MultiFragmentVisibilityHelper::OnFragmentEnabled() {
    ++loadedFragments_;
    UpdateVisibility();
}

void MultiFragmentVisibilityHelper::OnFragmentDisabled() {
    --loadedFragments_;
    UpdateVisibility();
}

void MultiFragmentVisibilityHelper::UpdateVisibility() {
    // With two fragments on, losing one leaves 1 and the object stays; losing both hides it.
    gameObject()->SetActive(loadedFragments_ > 0);
}
