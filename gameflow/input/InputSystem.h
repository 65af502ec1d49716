#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/input/InputAction.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "framework/events/EventArgs.h"
#include "framework/globalconfig/ConfigEntry.h"

class IControllable;

namespace Keltra::Input {

// The single merge point of everything the player does with fingers, keys or a gamepad. Each frame it adds
// the `move` action to the movement the on-screen widgets write, scales the look pad's rotation by the
// configured sensitivity into the control rotation (pitch, yaw) that cameras and vehicles read, and calls
// InputUpdate on the possessed controllable (each frame with false, each fixed step with true). Button
// actions become bus events in Pressed/Released pairs ("ShootPressed", "ShootReleased", ...).
//
// A scene singleton whose state is static: readers use the static members without a reference to it.
// Input is on while the component is enabled; possession, cut scenes and the console turn it off and on as a
// whole with DisableInput and EnableInput. Main thread.
//
// Console values (development builds, "value NAME"), registered when it is created: input.enabled,
// input.movement (merged movement "x,y"), input.rotation (control rotation "pitch,yaw").
class InputSystem : public Engine::Behaviour {
public:
    static constexpr float kDefaultSensitivity = 5.0f;
    static constexpr const char* kSensitivityXKey = "InputSystem.SensitivityX";
    static constexpr const char* kSensitivityYKey = "InputSystem.SensitivityY";

    // The live input system, or null.
    static InputSystem* Instance();
    // The controllable that receives InputUpdate, or null.
    static IControllable* ControlledObject();

    // x: pitch in degrees within [-89, 89]; y: yaw in degrees within [0, 360); z: 0.
    static Engine::Vector3 ControllRotation();
    static void SetControllRotation(Engine::Vector3 rotation);
    static void AddControllRotation(Engine::Vector3 rotation);
    // Adds x to the pitch and y to the yaw.
    static void AddControllRotation(float x, float y);

    static void SetPlayerInputRotationAxis(Engine::Vector2 axis);
    static void SetPlayerInputMovementAxis(Engine::Vector2 axis);
    static void SetPlayerInputMovementAxis(float x, float y);
    static void SetPlayerInputMovementAxisX(float x);
    static void SetPlayerInputMovementAxisY(float y);

    // The component exists and is enabled.
    static bool IsInputEnabled();
    // Stops the per-frame and fixed-step work, zeroes the widget and action axes and gives the controllable
    // one last update with zero input (a frame update, then a fixed one).
    static void DisableInput();
    static void EnableInput();

    // Movement written by widgets (touch stick, vehicle buttons, steering) and rotation written by the look
    // pad; they may write these directly.
    static inline Engine::Vector2 playerInputMovementAxis;
    static inline Engine::Vector2 playerInputRotationAxis;
    // The `move` action's value.
    static inline Engine::Vector2 rawMoveInput;
    // Merged movement, each within [-1, 1] (x sideways, y forward), and this frame's scaled rotation (x yaw,
    // y pitch).
    static inline float xAxisMovement = 0.0f;
    static inline float yAxisMovement = 0.0f;
    static inline float xAxisRotation = 0.0f;
    static inline float yAxisRotation = 0.0f;
    static inline float maxSensitivityX = kDefaultSensitivity;
    static inline float maxSensitivityY = kDefaultSensitivity;
    static inline float currentRotationSensitivityX = kDefaultSensitivity;
    static inline float currentRotationSensitivityY = kDefaultSensitivity;

    // Handlers of the actions of map "player".
    void OnShoot(const Engine::InputAction::CallbackContext& context);
    void OnSprint(const Engine::InputAction::CallbackContext& context);
    void OnJump(const Engine::InputAction::CallbackContext& context);
    void OnLiftUp(const Engine::InputAction::CallbackContext& context);
    void OnLiftDown(const Engine::InputAction::CallbackContext& context);
    void OnNextWeapon(const Engine::InputAction::CallbackContext& context);
    void OnPreviousWeapon(const Engine::InputAction::CallbackContext& context);
    void OnGrenade(const Engine::InputAction::CallbackContext& context);
    void OnInteract(const Engine::InputAction::CallbackContext& context);
    void OnMovement(const Engine::InputAction::CallbackContext& context);

    // The input system runs before every other component.
    int ExecutionOrder() const override { return -1000; }
    const char* TypeName() const override { return "InputSystem"; }
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    // Back to the initial static state (tests).
    static void ResetForTesting();

private:
    void OnPossessedControllable(const Events::EventArgs<>* args);
    void OnUnPossessControllable(const Events::EventArgs<>* args);
    void OnSensitivityXChanged(const Events::EventArgs<>* args);
    void OnSensitivityYChanged(const Events::EventArgs<>* args);
    void BindActions(bool bind);
    void RegisterListeners(bool add);

    static void FrameStep();
    static void FixedStep();
    static void UpdateSensitivities();
    static float SensitivityFrom(float configValue, float max);

    static inline std::shared_ptr<GlobalConfigs::ConfigEntry<float>> sensitivityXConfig;
    static inline std::shared_ptr<GlobalConfigs::ConfigEntry<float>> sensitivityYConfig;
    static inline Engine::Vector3 controllRotation;

    bool isInstance_ = false;
};

}  // namespace Keltra::Input
