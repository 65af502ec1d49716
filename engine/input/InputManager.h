#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/Signal.h"
#include "engine/input/Finger.h"
#include "engine/input/Gyroscope.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputDevices.h"
#include "engine/input/PointerEvent.h"

union SDL_Event;

namespace Engine {

// The input layer of a runtime. SDL events (fed by the window layer) and injected input (tests, scripts) are
// queued as they arrive and applied in arrival order in OnInput, the first hook of every frame, so a press
// and a release within one frame both reach the actions, and everything that reacts to input this frame
// (Update, the UI pass) sees the same state. Without SDL video it runs on injection alone.
//
// Order within OnInput, per queued touch: fingerDown listeners first, then pointerEvent listeners, then the
// action callbacks. The UI canvas dispatches its pointer-down from pointerEvent, so a touch area reading the
// last finger down in its pointer-down handler gets the finger of that very touch, even when several fingers
// land in one frame.
class InputManager : public EngineSystem {
public:
    static constexpr int kMaxFingers = InputDevices::kMaxFingers;

    // The input layer of the current runtime, created on first use.
    static InputManager& Current();

    InputManager();
    ~InputManager() override;
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    int SystemOrder() const override { return -1000; }
    void OnInput() override;

    // ---- Devices ----
    // Opens the game controllers and the gyro sensor SDL knows of (SDL itself is initialised by the window
    // layer).
    void OpenSdlDevices();
    // Feed every SDL event here, before the frame's OnInput (events that arrive later count for the next
    // frame).
    void HandleSdlEvent(const SDL_Event& event);
    // Window size in pixels, for flipping SDL's top-left coordinates; window events keep it current.
    void SetScreenSize(int width, int height);
    // While the developer console has the keyboard, keys reach no action; capturing releases the held ones.
    void SetKeyboardCaptured(bool captured);
    bool keyboardCaptured() const { return keyboardCaptured_; }
    // The mouse's left button acts as a finger (and stops sending mouse pointer events to the UI).
    void SetTouchSimulation(bool enabled);
    bool touchSimulation() const { return touchSimulation_; }

    const InputDevices& devices() const { return devices_; }
    Gyroscope& gyroscope() { return devices_.gyroscope(); }
    // A copy of the slot's finger; an inactive finger with index -1 for a slot out of range.
    Finger GetFinger(int slot) const;
    std::vector<Finger> ActiveFingers() const;

    // A finger touched the screen (raised in OnInput, before pointerEvent hears of the same touch).
    Signal<const Finger&> fingerDown;
    // Every pointer change in order: fingers, and the mouse while it is not simulating touch.
    Signal<const PointerEvent&> pointerEvent;

    // ---- Actions ----
    // The game's actions (content "input/actions.json"), loaded on first use.
    InputActionAsset& actions();
    // Replaces the actions (from an action callback: once the current input pass is over).
    void SetActions(std::unique_ptr<InputActionAsset> asset);
    // "map/action" or "action"; nullptr when there is no such action.
    InputAction* FindAction(const std::string& name);

    // ---- Injection (tests, scripts). Applied in the next OnInput, in order with device events. ----
    // False when the action does not exist. Pressing or setting a value on a disabled map has no effect.
    bool PressAction(const std::string& name);
    bool ReleaseAction(const std::string& name);
    bool SetActionValue(const std::string& name, Vector2 value);
    // False when the slot is out of range. A down on a touching slot, or a move or up on a free one, is
    // reported when applied and ignored.
    bool TouchDown(int slot, Vector2 position);
    bool TouchMove(int slot, Vector2 position);
    bool TouchUp(int slot, Vector2 position);

private:
    struct QueuedEvent {
        std::function<void()> apply;
        // Discrete changes (keys, buttons, touches begun or ended) are followed at once by an action update,
        // so each of them is seen; continuous ones (motion) are read once all events of the frame are in.
        bool discrete;
    };
    void Enqueue(std::function<void()> apply, bool discrete);
    void EvaluateActions();
    bool InjectAction(const std::string& name, Vector2 value);
    void BeginFinger(int slot, Vector2 position);
    void MoveFinger(int slot, Vector2 position);
    // Injected moves and lifts need the slot to be down; logs when it is not.
    bool FingerIsDown(int slot);
    void EndFinger(int slot, Vector2 position);
    // Forgets any real or simulated finger mapped to the slot (a script took it over).
    void UnmapSlot(int slot);
    void EndSimulatedFinger();
    void MousePointer(PointerEvent::Type type, Vector2 position, Vector2 delta);
    Vector2 FlipY(uint32_t windowId, float x, float y) const;
    void HandleControllerAdded(int deviceIndex);
    void HandleControllerRemoved(int instanceId);

    InputDevices devices_;
    std::unique_ptr<InputActionAsset> actions_;
    std::unique_ptr<InputActionAsset> pendingActions_;
    bool evaluating_ = false;
    std::vector<QueuedEvent> queue_;
    // The frame's events while they are applied; kept for its capacity.
    std::vector<QueuedEvent> draining_;
    bool keyboardCaptured_ = false;
    bool touchSimulation_ = false;
    int simulatedSlot_ = -1;
    // SDL (touch device, finger) -> touch slot.
    std::map<std::pair<int64_t, int64_t>, int> sdlFingers_;
    std::vector<int> openControllers_;
    int gyroSensorId_ = -1;
    bool ownsSdlSubsystems_ = false;
};

}  // namespace Engine
