// The car under the player: possession, leaving, the brake buttons and player input on fixed steps with the
// camera swinging behind the motion.
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/Listener.h"
#include "gameflow/input/InputSystem.h"
#include "vehicles/VehicleHandOver.h"
#include "vehicles/wheeled/WheeledVehicle.h"

namespace Keltra::Vehicles {

using Events::EventSystem;
using Events::Listener;
using Input::InputSystem;

// The flag is set before OnPossessed is raised, so a listener that calls back into this method
// returns at once. Listeners run before the driver and obstacle types change and still see the old
// values.
void WheeledVehicle::Possessed() {
    if (isPossessed) return;
    isPossessed = true;
    StopDespawnWatch();
    OnPossessed.Invoke(this);
    aiEnabled = false;
    driverType = DriverType::Player;
    obstacleType = Car::ObstacleType::Player;
    // Releases the brakes that Unpossessed leaves on; otherwise the car would start its drive
    // held.
    StopBraking();
    // The camera takes the car's yaw and roll, but its pitch is a fixed constant, so a car
    // standing on a slope doesn't tilt the first view up or down.
    const Engine::Vector3 euler = transform()->eulerAngles();
    VehicleHandOver::AnnouncePossessed(this, {kPossessedCameraPitch, euler.y, euler.z});
    RegisterBrakeListeners(true);
}

void WheeledVehicle::Unpossessed() {
    if (!isPossessed) return;
    isPossessed = false;
    obstacleType = Car::ObstacleType::None;
    // The listeners go before StartBraking, so a brake button released after the player has left
    // can't undo the braking started here.
    RegisterBrakeListeners(false);
    // Left alone, the car rolls to a stop on its brakes.
    UpdateTorque(0.0f);
    UpdateTurn(0.0f);
    StartBraking();
    StartDespawnWatch();
    OnUnPossessed.Invoke(this);
}

void WheeledVehicle::InputUpdate(bool isFixedUpdate) {
    // Calls from outside the fixed step are dropped, so input is applied once per physics step
    // whatever the frame rate.
    if (!isFixedUpdate) return;
    PlayerFixedInput();
}

void WheeledVehicle::PlayerFixedInput() {
    UpdateTorque(InputSystem::yAxisMovement);
    UpdateTurn(InputSystem::xAxisMovement);
    // Torque and steering are passed on even with physics off; only the camera swing, which needs
    // the body's velocity, waits for it.
    if (physicsEnabled) SwingCamera(Engine::Time::fixedDeltaTime());
}

void WheeledVehicle::SwingCamera(float step) {
    Engine::Rigidbody* body = rigidbody.Get();
    if (!body) return;
    // The camera follows the car's motion, not its nose.
    const Engine::Vector3 velocity = body->velocity();
    VehicleHandOver::SwingCamera(velocity, velocity.magnitude(), step);
}

void WheeledVehicle::OnBrakePressed() {
    StartBraking();
}

void WheeledVehicle::OnBrakeReleased() {
    StopBraking();
}

void WheeledVehicle::RegisterBrakeListeners(bool add) {
    // The remembered state keeps registrations paired: asking twice for the same state does
    // nothing, so one button press can't reach the car twice.
    if (add == listensToBrakes_) return;
    listensToBrakes_ = add;
    if (add) {
        EventSystem::RegisterEventListener(GameEvent::BrakePressed,
                                           Listener::Of(this, &WheeledVehicle::OnBrakePressed));
        EventSystem::RegisterEventListener(GameEvent::BrakeReleased,
                                           Listener::Of(this, &WheeledVehicle::OnBrakeReleased));
    } else {
        EventSystem::UnRegisterEventListener(GameEvent::BrakePressed,
                                             Listener::Of(this, &WheeledVehicle::OnBrakePressed));
        EventSystem::UnRegisterEventListener(GameEvent::BrakeReleased,
                                             Listener::Of(this, &WheeledVehicle::OnBrakeReleased));
    }
}

}  // namespace Keltra::Vehicles
