#include "world/props/ReturnToPool.h"

#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"

namespace Keltra::Props {

TOLVARAN_COMPONENT(ReturnToPool, "ReturnToPool");

void ReturnToPool::OnEnable() {
    // Switching the object off stops the wait, so each activation gets its own full delay.
    StartRoutine(ReturnRoutine());
}

Engine::Routine ReturnToPool::ReturnRoutine() {
    co_await Engine::WaitForSecondsRealtime(kReturnDelay);
    gameObject()->SetActive(false);
}

}  // namespace Keltra::Props
