/*
 * Turns SDL events and injected input into small closures, queues them, and applies them once per
 * frame. HandleSdlEvent and the Touch and action calls translate and filter at arrival; OnInput
 * later runs the closures in order, which update devices_, raise the signals and trigger action
 * evaluation. Real, simulated and injected fingers share the same touch slots: sdlFingers_ and
 * simulatedSlot_ record which slot belongs to a physical finger or to the mouse, and an injected
 * touch has no entry in either.
 */
#include "engine/input/InputManager.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/Template.h"

namespace Engine {

namespace {

constexpr float kAxisScale = 1.0f / 32767.0f;

// Maps by position on the pad, so SDL's A is the south button. Buttons with no counterpart give
// nullopt, and the caller drops the event.
std::optional<GamepadControl> FromSdlButton(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return GamepadControl::ButtonSouth;
        case SDL_CONTROLLER_BUTTON_B:
            return GamepadControl::ButtonEast;
        case SDL_CONTROLLER_BUTTON_X:
            return GamepadControl::ButtonWest;
        case SDL_CONTROLLER_BUTTON_Y:
            return GamepadControl::ButtonNorth;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return GamepadControl::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return GamepadControl::RightShoulder;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return GamepadControl::LeftStickPress;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return GamepadControl::RightStickPress;
        case SDL_CONTROLLER_BUTTON_START:
            return GamepadControl::Start;
        case SDL_CONTROLLER_BUTTON_BACK:
            return GamepadControl::Select;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return GamepadControl::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return GamepadControl::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return GamepadControl::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return GamepadControl::DpadRight;
        default:
            return std::nullopt;
    }
}

// Sticks come back with y up; SDL reports y down.
std::optional<std::pair<GamepadAxis, float>> FromSdlAxis(int axis, int16_t raw) {
    // The raw range is lopsided: 32767 scales to 1, but -32768 lands just below -1 and is clamped.
    const float v = std::clamp(raw * kAxisScale, -1.0f, 1.0f);
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            return std::make_pair(GamepadAxis::LeftX, v);
        case SDL_CONTROLLER_AXIS_LEFTY:
            return std::make_pair(GamepadAxis::LeftY, -v);
        case SDL_CONTROLLER_AXIS_RIGHTX:
            return std::make_pair(GamepadAxis::RightX, v);
        case SDL_CONTROLLER_AXIS_RIGHTY:
            return std::make_pair(GamepadAxis::RightY, -v);
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            return std::make_pair(GamepadAxis::LeftTrigger, v);
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            return std::make_pair(GamepadAxis::RightTrigger, v);
        default:
            return std::nullopt;
    }
}

// Extra buttons, such as the side buttons, give nullopt and are ignored.
std::optional<MouseControl> FromSdlMouseButton(int button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return MouseControl::LeftButton;
        case SDL_BUTTON_RIGHT:
            return MouseControl::RightButton;
        case SDL_BUTTON_MIDDLE:
            return MouseControl::MiddleButton;
        default:
            return std::nullopt;
    }
}

}  // namespace

InputManager& InputManager::Current() {
    Runtime* runtime = Runtime::Current();
    if (!runtime) throw std::logic_error("InputManager::Current: no runtime");
    return runtime->GetOrAddSystem<InputManager>();
}

InputManager::InputManager() = default;

// Devices are remembered by instance id, not by pointer, so each one is looked up again and closed
// only if SDL still has it open.
InputManager::~InputManager() {
    // SDL may already have been shut down by the window layer; then it closed these devices itself.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        for (int id : openControllers_)
            if (SDL_GameController* c = SDL_GameControllerFromInstanceID(id)) SDL_GameControllerClose(c);
    if (gyroSensorId_ >= 0 && SDL_WasInit(SDL_INIT_SENSOR))
        if (SDL_Sensor* s = SDL_SensorFromInstanceID(gyroSensorId_)) SDL_SensorClose(s);
    // Subsystems are given back only if OpenSdlDevices started them, and only while some part of
    // SDL is still running.
    if (ownsSdlSubsystems_ && SDL_WasInit(0)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
}

// ---- Frame ----

void InputManager::Enqueue(std::function<void()> apply, bool discrete) {
    // The closure runs after the caller has returned, so whatever it needs must be captured by
    // value.
    queue_.push_back({std::move(apply), discrete});
}

void InputManager::OnInput() {
    devices_.BeginFrame();
    // Events queued by callbacks while this queue drains belong to the next frame.
    draining_.swap(queue_);
    for (QueuedEvent& e : draining_) {
        // Listeners called from here may queue more input. That goes to queue_, so the vector
        // being walked is never resized.
        e.apply();
        // With a key down and a key up in one frame, the actions are evaluated once while the key
        // is held and once after it is released. A single pass at the end would see only the
        // released state.
        if (e.discrete) EvaluateActions();
    }
    draining_.clear();
    // Runs after the queue is drained, so it integrates the newest rotation rate received.
    devices_.gyroscope().Integrate(Time::unscaledDeltaTime());
    // Picks up movement, axis and gyro changes, which trigger no evaluation of their own, and
    // keeps the actions updated in frames without events.
    EvaluateActions();
}

void InputManager::EvaluateActions() {
    // While this is set, SetActions parks the new asset instead of destroying the one whose
    // Evaluate is still on the stack.
    evaluating_ = true;
    actions().Evaluate(devices_);
    evaluating_ = false;
    // Moving out leaves pendingActions_ null, so the swap happens once. Events still waiting in
    // the same frame are evaluated against the new asset.
    if (pendingActions_) actions_ = std::move(pendingActions_);
}

// ---- Actions ----

InputActionAsset& InputManager::actions() {
    // Calling SetActions before anything asks for the actions means the content file is never
    // loaded.
    if (!actions_) actions_ = InputActionAsset::LoadFile(ContentPath("input/actions.json"));
    return *actions_;
}

void InputManager::SetActions(std::unique_ptr<InputActionAsset> asset) {
    // Null becomes an empty asset; a null actions_ would make the next actions() call load the
    // content file again.
    if (!asset) asset = std::make_unique<InputActionAsset>();
    if (evaluating_)
        pendingActions_ = std::move(asset);
    else
        actions_ = std::move(asset);
}

InputAction* InputManager::FindAction(const std::string& name) {
    return actions().FindAction(name);
}

// The result only says that the name exists now. Whether the value takes effect is decided when
// the queue is drained, where a disabled or vanished action is skipped silently.
bool InputManager::InjectAction(const std::string& name, Vector2 value) {
    if (!FindAction(name)) return false;
    // Looked up again when applied: the asset may have been replaced in between.
    Enqueue(
        [this, name, value] {
            InputAction* action = FindAction(name);
            if (action && action->enabled()) action->SetInjectedValue(value);
        },
        true);
    return true;
}

bool InputManager::PressAction(const std::string& name) {
    // The same shape ReadControl gives for a held button: 1 in x, 0 in y.
    return InjectAction(name, {1.0f, 0.0f});
}
bool InputManager::ReleaseAction(const std::string& name) {
    return InjectAction(name, Vector2::zero());
}
bool InputManager::SetActionValue(const std::string& name, Vector2 value) {
    return InjectAction(name, value);
}

// ---- Fingers ----

Finger InputManager::GetFinger(int slot) const {
    if (slot < 0 || slot >= kMaxFingers) return Finger{};
    return devices_.finger(slot);
}

// Copies in slot order, which need not be the order in which the fingers landed.
std::vector<Finger> InputManager::ActiveFingers() const {
    std::vector<Finger> active;
    for (int i = 0; i < kMaxFingers; ++i)
        if (devices_.finger(i).isActive) active.push_back(devices_.finger(i));
    return active;
}

void InputManager::BeginFinger(int slot, Vector2 position) {
    // State changes before the signals, so a listener that queries the devices already finds the
    // finger down.
    devices_.FingerDown(slot, position);
    fingerDown.Invoke(devices_.finger(slot));
    pointerEvent.Invoke({PointerEvent::Type::Down, slot, true, position, Vector2::zero()});
}

void InputManager::MoveFinger(int slot, Vector2 position) {
    if (!devices_.finger(slot).isActive) return;
    // Taken before FingerMove overwrites the old position. The event carries this step alone,
    // while the finger's own delta grows over the frame: steps of 4 and 6 send two events but
    // leave a delta of 10.
    const Vector2 delta = position - devices_.finger(slot).screenPosition;
    devices_.FingerMove(slot, position);
    pointerEvent.Invoke({PointerEvent::Type::Move, slot, true, position, delta});
}

// By the time listeners hear the Up event, the slot is inactive and free. The slot's mapping is
// left alone, so callers clear simulatedSlot_ or the sdlFingers_ entry themselves.
void InputManager::EndFinger(int slot, Vector2 position) {
    if (!devices_.finger(slot).isActive) return;
    const Vector2 delta = position - devices_.finger(slot).screenPosition;
    devices_.FingerUp(slot, position);
    pointerEvent.Invoke({PointerEvent::Type::Up, slot, true, position, delta});
}

void InputManager::UnmapSlot(int slot) {
    if (simulatedSlot_ == slot) simulatedSlot_ = -1;
    // The map is keyed by SDL's ids, so the slot has to be searched for by value. Once the entry
    // is gone, later motion and lift events of that physical finger find no slot and are ignored.
    std::erase_if(sdlFingers_, [slot](const auto& entry) { return entry.second == slot; });
}

void InputManager::EndSimulatedFinger() {
    if (simulatedSlot_ < 0) return;
    // Lifts the finger where it last was, so the Up event has a zero delta.
    EndFinger(simulatedSlot_, devices_.finger(simulatedSlot_).screenPosition);
    simulatedSlot_ = -1;
}

// The range is checked at once, but whether the slot is free is checked only when applied, since
// events queued earlier can change it. TouchUp(0) followed by TouchDown(0) in one frame works
// because the lift is applied first.
bool InputManager::TouchDown(int slot, Vector2 position) {
    if (slot < 0 || slot >= kMaxFingers) return false;
    Enqueue(
        [this, slot, position] {
            if (devices_.finger(slot).isActive) {
                EngineLog::Warning("input: touch slot " + std::to_string(slot) + " is already down");
                return;
            }
            UnmapSlot(slot);
            BeginFinger(slot, position);
        },
        true);
    return true;
}

// Expects a slot already checked against the range; it indexes the finger array directly.
bool InputManager::FingerIsDown(int slot) {
    if (devices_.finger(slot).isActive) return true;
    EngineLog::Warning("input: touch slot " + std::to_string(slot) + " is not down");
    return false;
}

// Queued as continuous: each move raises its own pointer event, but by itself causes no action
// evaluation until the end of the frame.
bool InputManager::TouchMove(int slot, Vector2 position) {
    if (slot < 0 || slot >= kMaxFingers) return false;
    Enqueue(
        [this, slot, position] {
            if (!FingerIsDown(slot)) return;
            MoveFinger(slot, position);
        },
        false);
    return true;
}

bool InputManager::TouchUp(int slot, Vector2 position) {
    if (slot < 0 || slot >= kMaxFingers) return false;
    Enqueue(
        [this, slot, position] {
            if (!FingerIsDown(slot)) return;
            // If a script lifts a finger that is physically down, the mapping is cut here, so the
            // real lift that comes later is not applied to whoever holds the slot by then.
            UnmapSlot(slot);
            EndFinger(slot, position);
        },
        true);
    return true;
}

// ---- Device settings ----

void InputManager::SetScreenSize(int width, int height) {
    // A size with a zero or negative side is ignored and the last usable one stays.
    if (width > 0 && height > 0)
        devices_.SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
}

// The flag stops new key events at once, while the release waits its turn in the queue. A key
// press queued just before the capture is therefore still applied and then released, instead of
// staying held. A key still held when the capture ends reads as up until it is pressed afresh,
// because repeats are dropped.
void InputManager::SetKeyboardCaptured(bool captured) {
    if (captured == keyboardCaptured_) return;
    keyboardCaptured_ = captured;
    if (captured) Enqueue([this] { devices_.ReleaseKeyboard(); }, true);
}

void InputManager::SetTouchSimulation(bool enabled) {
    if (enabled == touchSimulation_) return;
    touchSimulation_ = enabled;
    // Without this, a finger held by the mouse would stay down, since later button events no
    // longer go to the simulation.
    if (!enabled) Enqueue([this] { EndSimulatedFinger(); }, true);
}

// ---- SDL ----

void InputManager::OpenSdlDevices() {
    // A failure is logged and leaves the rest of the input working; ownsSdlSubsystems_ stays
    // false, so the destructor will not quit what was never started.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != 0) {
        EngineLog::Warning(std::string("input: no game controllers or sensors: ") + SDL_GetError());
        return;
    }
    ownsSdlSubsystems_ = true;
    // SDL may also announce these same controllers through added events; HandleControllerAdded
    // skips those already open.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) HandleControllerAdded(i);
    // Stops at the first gyro that opens; one that fails to open is passed over for the next.
    for (int i = 0; i < SDL_NumSensors() && gyroSensorId_ < 0; ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_GYRO) continue;
        if (SDL_Sensor* s = SDL_SensorOpen(i)) {
            gyroSensorId_ = SDL_SensorGetInstanceID(s);
            devices_.gyroscope().SetHasSensor(true);
        }
    }
}

// Takes a device index, which can shift as devices come and go. It is turned into the instance id,
// which stays with the controller while connected and is what button, axis and removal events
// carry.
void InputManager::HandleControllerAdded(int deviceIndex) {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) || !SDL_IsGameController(deviceIndex)) return;
    const int id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (std::find(openControllers_.begin(), openControllers_.end(), id) != openControllers_.end()) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        EngineLog::Warning(std::string("input: cannot open a game controller: ") + SDL_GetError());
        return;
    }
    openControllers_.push_back(id);
    EngineLog::Info(std::string("input: game controller \"") + SDL_GameControllerName(controller) + "\"");
    // Queued so that the pad appears in order with the button and axis events around it.
    Enqueue([this, id] { devices_.AddGamepad(id); }, true);
}

// Takes an instance id, unlike HandleControllerAdded.
void InputManager::HandleControllerRemoved(int instanceId) {
    auto it = std::find(openControllers_.begin(), openControllers_.end(), instanceId);
    if (it != openControllers_.end()) {
        if (SDL_GameController* c = SDL_GameControllerFromInstanceID(instanceId)) SDL_GameControllerClose(c);
        openControllers_.erase(it);
    }
    // Goes through the queue so it follows button and axis events that arrived earlier; applied
    // ahead of them, those events would create the pad again.
    Enqueue([this, instanceId] { devices_.RemoveGamepad(instanceId); }, true);
}

// Uses the height of the event's own window, and the stored screen size when that window cannot be
// found. In a window 720 high, y = 100 from the top becomes 620 from the bottom.
Vector2 InputManager::FlipY(uint32_t windowId, float x, float y) const {
    float height = devices_.screenSize().y;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (h > 0) height = static_cast<float>(h);
    }
    return {x, height - y};
}

void InputManager::MousePointer(PointerEvent::Type type, Vector2 position, Vector2 delta) {
    pointerEvent.Invoke({type, PointerEvent::kMousePointerId, false, position, delta});
}

// Coordinates and modes are read here, at arrival, and copied into the closures, because the SDL
// event is not kept until OnInput.
void InputManager::HandleSdlEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Dropping key releases while captured leaves nothing stuck, as the capture has
            // already queued a release of all keys. Repeats are dropped because the key is already
            // down.
            if (keyboardCaptured_ || e.key.repeat) return;
            const int scancode = e.key.keysym.scancode;
            const bool down = e.type == SDL_KEYDOWN;
            Enqueue([this, scancode, down] { devices_.SetKey(scancode, down); }, true);
            return;
        }
        case SDL_MOUSEMOTION: {
            // SDL mirrors touches as mouse events; the touches themselves are handled below.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            const Vector2 position =
                FlipY(e.motion.windowID, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            // SDL's yrel grows downwards, so it is negated to agree with the flipped position.
            const Vector2 delta{static_cast<float>(e.motion.xrel), static_cast<float>(-e.motion.yrel)};
            // Stored with the event, so switching simulation later in the frame does not change
            // how events already queued are treated.
            const bool simulate = touchSimulation_;
            Enqueue(
                [this, position, delta, simulate] {
                    // The mouse state is updated in both modes, so actions bound to the mouse keep
                    // working during touch simulation.
                    devices_.MoveMouse(position, delta);
                    if (!simulate)
                        MousePointer(PointerEvent::Type::Move, position, delta);
                    else if (simulatedSlot_ >= 0)
                        MoveFinger(simulatedSlot_, position);
                },
                false);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            const auto button = FromSdlMouseButton(e.button.button);
            if (!button) return;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            const Vector2 position =
                FlipY(e.button.windowID, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            const bool simulate = touchSimulation_;
            Enqueue(
                [this, button = *button, down, position, simulate] {
                    devices_.SetMouseButton(button, down);
                    // Every mapped button is recorded, but only the left one raises pointer events
                    // or acts as a finger.
                    if (button != MouseControl::LeftButton) return;
                    if (!simulate) {
                        MousePointer(down ? PointerEvent::Type::Down : PointerEvent::Type::Up, position,
                                     Vector2::zero());
                    } else if (down && simulatedSlot_ < 0) {
                        // With all ten slots taken this stays -1: the click touches nothing, and
                        // its release finds no finger to lift.
                        simulatedSlot_ = devices_.FreeFingerSlot();
                        if (simulatedSlot_ >= 0) BeginFinger(simulatedSlot_, position);
                    } else if (!down && simulatedSlot_ >= 0) {
                        EndFinger(simulatedSlot_, position);
                        simulatedSlot_ = -1;
                    }
                },
                true);
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Touches SDL makes up from the mouse would double our own simulation.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            // Finger ids are told apart only within one touch device, so the device id is part of
            // the key.
            const auto key = std::make_pair(static_cast<int64_t>(e.tfinger.touchId),
                                            static_cast<int64_t>(e.tfinger.fingerId));
            // SDL gives window-relative positions in [0, 1], top left origin.
            Vector2 size = devices_.screenSize();
            if (SDL_Window* window = SDL_GetWindowFromID(e.tfinger.windowID)) {
                int w = 0, h = 0;
                SDL_GetWindowSize(window, &w, &h);
                if (w > 0 && h > 0) size = {static_cast<float>(w), static_cast<float>(h)};
            }
            // In a 1280 by 720 window, SDL's (0.25, 0.25) becomes (320, 540): x is scaled, y is
            // flipped and scaled.
            const Vector2 position{e.tfinger.x * size.x, (1.0f - e.tfinger.y) * size.y};
            const Uint32 type = e.type;
            Enqueue(
                [this, key, position, type] {
                    auto it = sdlFingers_.find(key);
                    if (type == SDL_FINGERDOWN) {
                        // A second down for a finger already mapped is ignored, so one finger
                        // cannot take two slots.
                        if (it != sdlFingers_.end()) return;
                        // The slot is chosen when the event is applied, not when it arrives, so a
                        // lift earlier in the queue has already freed its slot.
                        const int slot = devices_.FreeFingerSlot();
                        // A finger beyond the tenth gets no entry, and its later motion and lift
                        // are therefore ignored as well.
                        if (slot < 0) return;
                        sdlFingers_[key] = slot;
                        BeginFinger(slot, position);
                    } else if (it != sdlFingers_.end()) {
                        const int slot = it->second;
                        if (type == SDL_FINGERMOTION) {
                            MoveFinger(slot, position);
                        } else {
                            // The slot was copied out above because erasing invalidates the
                            // iterator. Erasing first also means listeners to the lift find the
                            // mapping already gone.
                            sdlFingers_.erase(it);
                            EndFinger(slot, position);
                        }
                    }
                },
                type != SDL_FINGERMOTION);
            return;
        }
        case SDL_CONTROLLERDEVICEADDED:
            HandleControllerAdded(e.cdevice.which);
            return;
        case SDL_CONTROLLERDEVICEREMOVED:
            HandleControllerRemoved(e.cdevice.which);
            return;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const auto button = FromSdlButton(e.cbutton.button);
            if (!button) return;
            const int id = e.cbutton.which;
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            Enqueue([this, id, button = *button, down] { devices_.SetGamepadButton(id, button, down); },
                    true);
            return;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const auto axis = FromSdlAxis(e.caxis.axis, e.caxis.value);
            if (!axis) return;
            const int id = e.caxis.which;
            // The y flip was done at arrival; SetGamepadAxis clamps again, with zero as the lower
            // limit for triggers.
            Enqueue([this, id, axis = *axis] { devices_.SetGamepadAxis(id, axis.first, axis.second); },
                    false);
            return;
        }
        case SDL_SENSORUPDATE: {
            // Updates from any sensor other than the gyro opened at start are ignored; with no
            // gyro the id is -1.
            if (e.sensor.which != gyroSensorId_) return;
            const Vector3 rate =
                Gyroscope::FromSdlDeviceRate(e.sensor.data[0], e.sensor.data[1], e.sensor.data[2]);
            // Each update replaces the rate, and OnInput integrates the last one once per frame.
            Enqueue([this, rate] { devices_.gyroscope().SetRotationRate(rate); }, false);
            return;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // Takes effect at once instead of through the queue, so events arriving after the
                // resize already use the new size as their fallback.
                SetScreenSize(e.window.data1, e.window.data2);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Keys and buttons let go while another window has focus would never be seen released.
                Enqueue(
                    [this] {
                        devices_.ReleaseKeyboard();
                        devices_.ReleaseMouseButtons();
                        // Runs last, so listeners to this lift already see the keys and mouse
                        // buttons released. Gamepads and real fingers are left as they are.
                        EndSimulatedFinger();
                    },
                    true);
            }
            return;
        default:
            return;
    }
}

}  // namespace Engine
