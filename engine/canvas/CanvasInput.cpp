/*
 * Forwards pointer calls unchanged to the canvas system's event system; without a current runtime
 * they are dropped, which is why the check comes before CanvasSystem::Get().
 */
#include "engine/canvas/CanvasInput.h"

#include "engine/canvas/CanvasSystem.h"
#include "engine/canvas/EventSystem.h"

namespace Engine {

void CanvasInput::PointerDown(int pointerId, Vector2 position) {
    if (Runtime::Current()) CanvasSystem::Get().events().PointerDown(pointerId, position);
}

void CanvasInput::PointerMove(int pointerId, Vector2 position) {
    if (Runtime::Current()) CanvasSystem::Get().events().PointerMove(pointerId, position);
}

void CanvasInput::PointerUp(int pointerId, Vector2 position) {
    if (Runtime::Current()) CanvasSystem::Get().events().PointerUp(pointerId, position);
}

}  // namespace Engine
