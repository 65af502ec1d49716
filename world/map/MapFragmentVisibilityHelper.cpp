/*
 * Ties an object's active state to one map cell through the event bus: Awake subscribes,
 * OnGameLoadFinished fixes the cell, and the two fragment handlers switch the object when
 * IsOwnCell matches.
 */
#include "world/map/MapFragmentVisibilityHelper.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/data/ComponentRegistry.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "world/map/MapManager.h"

TOLVARAN_COMPONENT(MapFragmentVisibilityHelper, "MapFragmentVisibilityHelper");

using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Events::Listener;

// The subscriptions last from Awake to OnDestroy, whether the object is active or not: a hidden
// object must still hear FragmentLoading to come back.
void MapFragmentVisibilityHelper::Awake() {
    EventSystem::RegisterEventListenerOneTime(
        GameEvent::GameLoadFinished, Listener::Of(this, &MapFragmentVisibilityHelper::OnGameLoadFinished));
    EventSystem::RegisterEventListener(GameEvent::FragmentLoading,
                                       Listener::Of(this, &MapFragmentVisibilityHelper::OnFragmentLoading));
    EventSystem::RegisterEventListener(GameEvent::FragmentUnloading,
                                       Listener::Of(this, &MapFragmentVisibilityHelper::OnFragmentUnloading));
}

void MapFragmentVisibilityHelper::OnDestroy() {
    // The object can go before loading has finished, so the one-time listener is removed as well.
    EventSystem::UnRegisterEventListener(
        GameEvent::GameLoadFinished, Listener::Of(this, &MapFragmentVisibilityHelper::OnGameLoadFinished));
    EventSystem::UnRegisterEventListener(GameEvent::FragmentLoading,
                                         Listener::Of(this, &MapFragmentVisibilityHelper::OnFragmentLoading));
    EventSystem::UnRegisterEventListener(
        GameEvent::FragmentUnloading, Listener::Of(this, &MapFragmentVisibilityHelper::OnFragmentUnloading));
}

void MapFragmentVisibilityHelper::OnGameLoadFinished() {
    // At (149, 0, 260) the cell is (1, 3): 1.49 rounds to 1 and 2.6 to 3.
    objectMapFragment = MapManager::PositionToMapFragment(transform()->position());
    // Catches up with cell events raised before the cell was known. With no live manager the query
    // gives false and the object hides.
    gameObject()->SetActive(MapManager::IsFragmentLoaded(objectMapFragment));
}

bool MapFragmentVisibilityHelper::IsOwnCell(const EventArgs<>* args) const {
    // A null result counts as another cell's event.
    const auto* cell = Keltra::Events::ArgsAs<EventArgs<Engine::Vector2Int>>(args);
    return cell && cell->value == objectMapFragment;
}

void MapFragmentVisibilityHelper::OnFragmentLoading(const EventArgs<>* args) {
    if (IsOwnCell(args)) gameObject()->SetActive(true);
}

void MapFragmentVisibilityHelper::OnFragmentUnloading(const EventArgs<>* args) {
    if (IsOwnCell(args)) gameObject()->SetActive(false);
}
