/*
 * Merges action and widget input into static axes, turns the look axis into a control rotation and
 * drives the possessed object. Action callbacks store the movement value or raise events, while
 * Update and FixedUpdate run the static steps that end in the controllable's InputUpdate. Awake
 * makes the first component the instance, hooks up events and actions and loads the sensitivities;
 * OnDestroy undoes the hooks. Axes, rotation and sensitivities are static, so they outlive the
 * component and pass to its successor.
 */
#include "gameflow/input/InputSystem.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/StaticResets.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/input/InputManager.h"
#include "engine/math/Mathf.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/globalconfig/GlobalConfig.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"
#include "gameflow/game/IControllable.h"
#include "gameflow/input/VehicleInputBinding.h"

namespace Keltra::Input {

TOLVARAN_COMPONENT(InputSystem, "InputSystem");

using Events::EventSystem;
using Events::Listener;
using Context = Engine::InputAction::CallbackContext;

namespace {

const Logs::Log log("InputSystem");

// Just short of 90 degrees, because at straight up or down yaw and roll turn about the same axis
// and the heading becomes ambiguous.
constexpr float kMaxPitch = 89.0f;

Engine::Handle<InputSystem> instance;
Engine::Handle<IControllable> controlledObject;

float ClampPitch(float pitch) {
    return std::clamp(pitch, -kMaxPitch, kMaxPitch);
}

// Into [0, 360).
float WrapYaw(float yaw) {
    // fmod keeps the sign of its input: -30 stays -30 and becomes 330 below, while 725 becomes 5
    // at once.
    float wrapped = std::fmod(yaw, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    // A tiny negative remainder such as -0.000001 rounds to exactly 360 when 360 is added in
    // float, which would fall outside the half-open range.
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

// Exceptions from the controllable are logged and stopped here, so they cannot cut short
// DisableInput between its two steps. The object stays possessed and is called again on the next
// step.
void CallInputUpdate(bool isFixedUpdate) {
    IControllable* controllable = controlledObject.Get();
    if (!controllable) return;
    try {
        controllable->InputUpdate(isFixedUpdate);
    } catch (const std::exception& e) {
        log.Exception(e, isFixedUpdate ? "FixedUpdate" : "Update");
    } catch (...) {
        log.Error("InputUpdate threw", isFixedUpdate ? "FixedUpdate" : "Update");
    }
}

std::string Pair(float x, float y) {
    return std::to_string(x) + "," + std::to_string(y);
}

}  // namespace

InputSystem* InputSystem::Instance() {
    return instance.Get();
}

IControllable* InputSystem::ControlledObject() {
    return controlledObject.Get();
}

Engine::Vector3 InputSystem::ControllRotation() {
    return controllRotation;
}

// Replaces the rotation and drops any roll: (100, -90, 15) is stored as (89, 270, 0).
void InputSystem::SetControllRotation(Engine::Vector3 rotation) {
    controllRotation = {ClampPitch(rotation.x), WrapYaw(rotation.y), 0.0f};
}

void InputSystem::AddControllRotation(Engine::Vector3 rotation) {
    AddControllRotation(rotation.x, rotation.y);
}

// The sum is clamped each time, so pitch beyond the limit is lost and not saved up: from 80,
// adding 20 gives 89, and taking 20 away again gives 69.
void InputSystem::AddControllRotation(float x, float y) {
    controllRotation = {ClampPitch(controllRotation.x + x), WrapYaw(controllRotation.y + y), 0.0f};
}

// FrameStep does not clear this axis, so the view goes on turning each frame until a writer sets
// it back to zero.
void InputSystem::SetPlayerInputRotationAxis(Engine::Vector2 axis) {
    playerInputRotationAxis = axis;
}

void InputSystem::SetPlayerInputMovementAxis(Engine::Vector2 axis) {
    playerInputMovementAxis = axis;
}

void InputSystem::SetPlayerInputMovementAxis(float x, float y) {
    playerInputMovementAxis = {x, y};
}

void InputSystem::SetPlayerInputMovementAxisX(float x) {
    playerInputMovementAxis.x = x;
}

void InputSystem::SetPlayerInputMovementAxisY(float y) {
    playerInputMovementAxis.y = y;
}

bool InputSystem::IsInputEnabled() {
    InputSystem* system = instance.Get();
    return system && system->enabled();
}

void InputSystem::DisableInput() {
    if (InputSystem* system = instance.Get()) system->SetEnabled(false);
    // The axes are zeroed before the steps, because FrameStep computes the merged values the
    // controllable sees from them. The steps are static and called directly, so they run although
    // the component is already off. The control rotation keeps its value, as zero look input adds
    // nothing.
    playerInputMovementAxis = Engine::Vector2::zero();
    playerInputRotationAxis = Engine::Vector2::zero();
    rawMoveInput = Engine::Vector2::zero();
    // The controllable sees the zero input once, so nothing keeps moving while input is off.
    FrameStep();
    FixedStep();
}

void InputSystem::EnableInput() {
    if (InputSystem* system = instance.Get()) system->SetEnabled(true);
}

void InputSystem::Awake() {
    // A second input system removes its own object and returns before it hooks anything up, which
    // leaves the static state and the first one's connections alone.
    if (InputSystem* other = instance.Get(); other && other != this) {
        Engine::Object::Destroy(gameObject());
        return;
    }
    instance = this;
    isInstance_ = true;
    Engine::InputManager::Current().SetTouchSimulation(true);
    VehicleInputBinding::Init();
    RegisterListeners(true);
    BindActions(true);

    // Both entries have to be loaded before UpdateSensitivities, which uses the default for a null
    // entry.
    sensitivityXConfig = GlobalConfigs::GlobalConfig::Get<float>(kSensitivityXKey, kDefaultSensitivity);
    sensitivityYConfig = GlobalConfigs::GlobalConfig::Get<float>(kSensitivityYKey, kDefaultSensitivity);
    UpdateSensitivities();

    // The lambdas capture nothing and read static state, so they remain valid after this component
    // is destroyed.
    Commands::CommandConsole::RegisterValue("input.enabled",
                                            [] { return std::string(IsInputEnabled() ? "true" : "false"); });
    Commands::CommandConsole::RegisterValue("input.movement",
                                            [] { return Pair(xAxisMovement, yAxisMovement); });
    Commands::CommandConsole::RegisterValue("input.rotation",
                                            [] { return Pair(controllRotation.x, controllRotation.y); });
}

void InputSystem::OnDestroy() {
    // A rejected duplicate has nothing to undo. The member flag decides, so the answer does not
    // depend on what the shared handle returns during destruction.
    if (!isInstance_) return;
    RegisterListeners(false);
    BindActions(false);
}

void InputSystem::Update() {
    FrameStep();
}

void InputSystem::FixedUpdate() {
    FixedStep();
}

// Movement and rotation are updated before the controllable is called, so its InputUpdate sees
// this frame's values.
void InputSystem::FrameStep() {
    // A stick at 0.8 and a key at 1 add up to 1.8 and are cut to 1; opposite inputs cancel out.
    xAxisMovement = std::clamp(rawMoveInput.x + playerInputMovementAxis.x, -1.0f, 1.0f);
    yAxisMovement = std::clamp(rawMoveInput.y + playerInputMovementAxis.y, -1.0f, 1.0f);
    // No frame time enters here, so the look axis counts as an amount per frame: an axis of 2 at
    // sensitivity 2.5 turns the yaw by 5 degrees.
    xAxisRotation = playerInputRotationAxis.x * currentRotationSensitivityX;
    yAxisRotation = playerInputRotationAxis.y * currentRotationSensitivityY;
    // Pitch is subtracted and yaw added: from pitch 10 and yaw 350, a scaled rotation of x 20 and
    // y 5 gives pitch 5 and yaw 10.
    controllRotation = {ClampPitch(controllRotation.x - yAxisRotation),
                        WrapYaw(controllRotation.y + xAxisRotation), 0.0f};
    CallInputUpdate(false);
}

// Does not merge the axes again; a fixed step works with the values the last FrameStep left.
void InputSystem::FixedStep() {
    CallInputUpdate(true);
}

float InputSystem::SensitivityFrom(float configValue, float max) {
    // A value that is no number (a hand-edited or foreign entry) counts as the default.
    if (!std::isfinite(configValue)) configValue = kDefaultSensitivity;
    // The configured value is a factor on max, and the result stays between a tenth of max and
    // max. With max 5, 0.5 gives 2.5, 0.02 gives 0.1 and is raised to 0.5, and the default 5 gives
    // 25 and is cut to 5. The finite check has to come first, because std::clamp lets NaN through.
    return std::clamp(max * configValue, max / 10.0f, max);
}

// Has to run again whenever a config entry or a maximum changes, because FrameStep reads only the
// computed sensitivities.
void InputSystem::UpdateSensitivities() {
    // An entry of another type comes back from the store as a detached entry holding the default.
    const float x = sensitivityXConfig ? sensitivityXConfig->value.Get() : kDefaultSensitivity;
    const float y = sensitivityYConfig ? sensitivityYConfig->value.Get() : kDefaultSensitivity;
    currentRotationSensitivityX = SensitivityFrom(x, maxSensitivityX);
    currentRotationSensitivityY = SensitivityFrom(y, maxSensitivityY);
}

void InputSystem::RegisterListeners(bool add) {
    const auto change = [add](const char* name, const Listener& listener) {
        if (add)
            EventSystem::RegisterEventListener(name, listener);
        else
            EventSystem::UnRegisterEventListener(name, listener);
    };
    change(GameEvent::PossessedControllable, Listener::Of(this, &InputSystem::OnPossessedControllable));
    change(GameEvent::UnPossessControllable, Listener::Of(this, &InputSystem::OnUnPossessControllable));
    change(GameEvent::SensitivityXChanged, Listener::Of(this, &InputSystem::OnSensitivityXChanged));
    change(GameEvent::SensitivityYChanged, Listener::Of(this, &InputSystem::OnSensitivityYChanged));
}

// Serves Awake and OnDestroy. The runtime and the manager are each checked for null, so unbinding
// does nothing once either is gone.
void InputSystem::BindActions(bool bind) {
    Engine::Runtime* runtime = Engine::Runtime::Current();
    Engine::InputManager* input = runtime ? runtime->GetSystem<Engine::InputManager>() : nullptr;
    if (!input) return;
    using Handler = void (InputSystem::*)(const Context&);
    static constexpr struct {
        const char* action;
        Handler handler;
    } kBindings[] = {
        {"player/shoot", &InputSystem::OnShoot},
        {"player/sprint", &InputSystem::OnSprint},
        {"player/jump", &InputSystem::OnJump},
        {"player/liftUp", &InputSystem::OnLiftUp},
        {"player/liftDown", &InputSystem::OnLiftDown},
        {"player/nextWeapon", &InputSystem::OnNextWeapon},
        {"player/prevWeapon", &InputSystem::OnPreviousWeapon},
        {"player/grenade", &InputSystem::OnGrenade},
        {"player/interact", &InputSystem::OnInteract},
        {"player/move", &InputSystem::OnMovement},
    };
    for (const auto& binding : kBindings) {
        Engine::InputAction* action = input->FindAction(binding.action);
        // A missing action is reported only when binding and does not stop the others from being
        // bound.
        if (!action) {
            if (bind) log.Warning(std::string("no input action ") + binding.action, "Awake");
            continue;
        }
        // Each handler is connected to all three phases and picks out the ones it reacts to. A new
        // handler therefore has to test the phase, or it runs several times for one press.
        for (auto* signal : {&action->started, &action->performed, &action->canceled}) {
            if (bind)
                signal->Connect(this, binding.handler);
            else
                signal->Disconnect(this, binding.handler);
        }
    }
}

// A new possession replaces the old one without waiting for its release.
void InputSystem::OnPossessedControllable(const Events::EventArgs<>* args) {
    if (auto* possessed = Events::ArgsAs<Events::EventArgs<IControllable*>>(args))
        controlledObject = possessed->value;
}

void InputSystem::OnUnPossessControllable(const Events::EventArgs<>* args) {
    auto* released = Events::ArgsAs<PossessControllableEventArgs>(args);
    // Compared with the current object, so a late release cannot drop a successor: if the car is
    // possessed before the character is released, the car stays in control.
    if (released && released->controllable && released->controllable == controlledObject.Get())
        controlledObject = nullptr;
}

void InputSystem::OnSensitivityXChanged(const Events::EventArgs<>* args) {
    auto* changed = Events::ArgsAs<Events::EventArgs<float>>(args);
    if (!changed) return;
    // Stored before the recalculation, which reads the entry and not the event's value.
    if (sensitivityXConfig) sensitivityXConfig->value = changed->value;
    UpdateSensitivities();
}

void InputSystem::OnSensitivityYChanged(const Events::EventArgs<>* args) {
    auto* changed = Events::ArgsAs<Events::EventArgs<float>>(args);
    if (!changed) return;
    if (sensitivityYConfig) sensitivityYConfig->value = changed->value;
    UpdateSensitivities();
}

// Shooting begins at the started phase, while sprint, jump and lift wait for performed.
void InputSystem::OnShoot(const Context& context) {
    if (context.started())
        EventSystem::CallEvent(GameEvent::ShootPressed);
    else if (context.canceled())
        EventSystem::CallEvent(GameEvent::ShootReleased);
}

// No press is remembered, so a canceled phase sends the release event whether or not performed
// came before it. The jump and lift handlers work the same way.
void InputSystem::OnSprint(const Context& context) {
    if (context.performed())
        EventSystem::CallEvent(GameEvent::SprintPressed);
    else if (context.canceled())
        EventSystem::CallEvent(GameEvent::SprintReleased);
}

void InputSystem::OnJump(const Context& context) {
    if (context.performed())
        EventSystem::CallEvent(GameEvent::JumpPressed);
    else if (context.canceled())
        EventSystem::CallEvent(GameEvent::JumpReleased);
}

void InputSystem::OnLiftUp(const Context& context) {
    if (context.performed())
        EventSystem::CallEvent(GameEvent::LiftUpPressed);
    else if (context.canceled())
        EventSystem::CallEvent(GameEvent::LiftUpReleased);
}

void InputSystem::OnLiftDown(const Context& context) {
    if (context.performed())
        EventSystem::CallEvent(GameEvent::LiftDownPressed);
    else if (context.canceled())
        EventSystem::CallEvent(GameEvent::LiftDownReleased);
}

// The performed and canceled phases arrive here too and are ignored, so one press moves on by one
// weapon.
void InputSystem::OnNextWeapon(const Context& context) {
    if (context.started()) EventSystem::CallEvent(GameEvent::NextWeaponPressed);
}

void InputSystem::OnPreviousWeapon(const Context& context) {
    if (context.started()) EventSystem::CallEvent(GameEvent::PreviousWeaponPressed);
}

// One press is one throw: only the performed phase counts, not the start and release around it.
void InputSystem::OnGrenade(const Context& context) {
    if (context.performed()) EventSystem::CallEvent(GameEvent::ThrowGrenade);
}

// One press is one use: a paid interaction must not be charged for the start and release phases too.
void InputSystem::OnInteract(const Context& context) {
    if (context.performed()) EventSystem::CallEvent(GameEvent::InteractPressed);
}

// Takes the value in every phase, so the one read on release replaces the held one. Between
// callbacks FrameStep goes on using the last value.
void InputSystem::OnMovement(const Context& context) {
    rawMoveInput = context.ReadValue<Engine::Vector2>();
}

// Resets static values only; the instance handle, the listeners and the action connections stay as
// they are. With the config entries dropped, the sensitivities use the default until an Awake
// loads them again.
void InputSystem::ResetForTesting() {
    controlledObject = nullptr;
    playerInputMovementAxis = playerInputRotationAxis = rawMoveInput = Engine::Vector2::zero();
    xAxisMovement = yAxisMovement = xAxisRotation = yAxisRotation = 0.0f;
    maxSensitivityX = maxSensitivityY = kDefaultSensitivity;
    currentRotationSensitivityX = currentRotationSensitivityY = kDefaultSensitivity;
    sensitivityXConfig = sensitivityYConfig = nullptr;
    controllRotation = Engine::Vector3::zero();
    VehicleInputBinding::currentXAxis = VehicleInputBinding::currentYAxis = 0.0f;
}
TOLVARAN_STATIC_RESET(&InputSystem::ResetForTesting);

}  // namespace Keltra::Input
