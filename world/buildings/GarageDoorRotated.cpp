/*
 * Swings a door leaf by small turns in a per-frame routine. Open and Close set the state flags and
 * start that routine, which adds to or takes from currentAngle until it passes its end. At most
 * one routine may run, since both directions share currentAngle and the leaf's rotation. OnEnable
 * restarts an interrupted movement from the flags.
 */
#include "world/buildings/GarageDoorRotated.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/math/Quaternion.h"

namespace Keltra::Buildings {

TOLVARAN_COMPONENT(GarageDoorRotated, "GarageDoorRotated");

void GarageDoorRotated::Open() {
    if (isOpen || isOpening) return;
    // The closing routine must stop first, or both would turn the leaf. currentAngle is kept, so a
    // door caught at 40 degrees opens only the remaining 52 of 92.
    if (isClosing) {
        StopRoutine(movement_);
        isClosing = false;
    }
    isClosed = false;
    isOpening = true;
    StartMovement();
}

void GarageDoorRotated::Close() {
    if (isClosed || isClosing) return;
    if (isOpening) {
        StopRoutine(movement_);
        isOpening = false;
    }
    isClosing = true;
    isOpen = false;
    StartMovement();
}

void GarageDoorRotated::OnEnable() {
    // The flags outlive the routine, so they tell which way to go on; the running check prevents a
    // second routine.
    if ((isOpening || isClosing) && !IsRoutineRunning(movement_)) StartMovement();
}

void GarageDoorRotated::StartMovement() {
    // An inactive door has no routines; OnEnable starts the movement when it comes back.
    if (!gameObject()->activeInHierarchy() || !enabled()) return;
    movement_ = StartRoutine(isOpening ? OpenMovement() : CloseMovement());
}

void GarageDoorRotated::Turn(float degrees) {
    if (Engine::GameObject* leaf = doorObject.Get()) {
        Engine::Transform* t = leaf->transform();
        // Multiplying on the right applies the turn in the leaf's own axes.
        t->SetLocalRotation(t->localRotation() * Engine::Quaternion::Euler(rotationAxis * degrees));
    }
}

Engine::Routine GarageDoorRotated::OpenMovement() {
    while (currentAngle < rotationAngle) {
        const float step = Engine::Time::deltaTime() * rotationSpeed;
        Turn(step);
        currentAngle += step;
        co_await Engine::NextFrame();
    }
    // The last step usually overshoots, and small turns gather rounding error; setting the exact
    // rotation removes both.
    if (Engine::GameObject* leaf = doorObject.Get())
        leaf->transform()->SetLocalRotation(Engine::Quaternion::Euler(rotationAxis * rotationAngle));
    // The flags are final before the signal, so a handler may call Close at once.
    isOpening = false;
    isOpen = true;
    Opened.Invoke();
}

Engine::Routine GarageDoorRotated::CloseMovement() {
    while (currentAngle > 0.0f) {
        const float step = Engine::Time::deltaTime() * rotationSpeed;
        Turn(-step);
        currentAngle -= step;
        co_await Engine::NextFrame();
    }
    if (Engine::GameObject* leaf = doorObject.Get())
        leaf->transform()->SetLocalRotation(Engine::Quaternion::identity());
    isClosing = false;
    isClosed = true;
    Closed.Invoke();
}

float GarageDoorRotated::LeafAngle() const {
    if (isClosed) return 0.0f;
    if (isOpen) return rotationAngle;
    // A step can carry currentAngle past an end: 93 with a rotationAngle of 92 reads as 92.
    return std::clamp(currentAngle, 0.0f, rotationAngle);
}

const char* GarageDoorRotated::StateName() const {
    if (isOpening) return "opening";
    if (isClosing) return "closing";
    return isOpen ? "open" : "closed";
}

}  // namespace Keltra::Buildings
