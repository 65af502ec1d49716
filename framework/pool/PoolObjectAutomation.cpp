#include "framework/pool/PoolObjectAutomation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/pool/PoolManager.h"

TOLVARAN_COMPONENT(PoolObjectAutomation, "PoolObjectAutomation");

void PoolObjectAutomation::OnDisable() {
    // A copy being destroyed, or switched off by the pool itself while it takes the copy back, has nowhere to
    // go.
    if (Engine::Application::isQuitting() || gameObject()->IsDestroyPending() || IsDestroyPending() ||
        PoolManager::IsReturning(gameObject()))
        return;
    const ReturnObjectToPoolEventArgs args(objectName, gameObject());
    Keltra::Events::EventSystem::CallEvent(GameEvent::ReturnObjectToPool, args);
}
