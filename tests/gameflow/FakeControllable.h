/*
 * Stands in for the characters and cars of the game, recording possession and input calls so that
 * tests can assert on them. Create builds the object and its optional camera child; Possessed and
 * Unpossessed then flip the state, count the call and raise the matching signal, while InputUpdate
 * samples the static axes of InputSystem. The vehicle variant reuses all of this and answers the
 * vehicle interface with fixed values.
 */
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "gameflow/game/IControllable.h"
#include "gameflow/game/IVehicle.h"
#include "gameflow/input/InputSystem.h"

namespace GameflowTest {

// A controllable that counts what it is told, with an optional child camera (inactive until possessed). Like
// the real ones it ignores a release while it is not possessed.
class FakeControllable : public Engine::Behaviour, public IControllable {
public:
    int frameUpdates = 0;
    int fixedUpdates = 0;
    int possessedCalls = 0;
    int unpossessedCalls = 0;
    // Starts at a value distinct from rest, so a later reading of 0, 0 shows that InputUpdate ran
    // without movement.
    Engine::Vector2 lastMovement{-9.0f, -9.0f};
    bool throwOnUpdate = false;
    bool isPossessed = false;
    Engine::Camera* camera = nullptr;

    // T lets a derived fake be built the same way, as in Create<FakeVehicle>("Car"), and come back
    // with its own type.
    template <class T = FakeControllable>
    static T* Create(const std::string& name, bool withCamera = true) {
        auto* object = Engine::GameObject::Create(name);
        auto* controllable = object->AddComponent<T>();
        // Without a camera the pointer stays null, and CameraObject() and Listener() must not be
        // called because both dereference it.
        if (withCamera) {
            auto* cameraObject = Engine::GameObject::Create(name + "Camera", object->transform());
            controllable->camera = cameraObject->AddComponent<Engine::Camera>();
            cameraObject->AddComponent<Engine::AudioListener>();
            cameraObject->SetActive(false);
        }
        return controllable;
    }

    Engine::GameObject* CameraObject() const { return camera->gameObject(); }
    Engine::AudioListener* Listener() const { return camera->GetComponent<Engine::AudioListener>(); }

    void Possessed() override {
        ++possessedCalls;
        // The flag is set before the signal, so a handler that asks already sees the new state.
        isPossessed = true;
        OnPossessed.Invoke(this);
    }
    void Unpossessed() override {
        if (!isPossessed) return;
        isPossessed = false;
        ++unpossessedCalls;
        OnUnPossessed.Invoke(this);
    }
    void InputUpdate(bool isFixedUpdate) override {
        // Throws before the counters and lastMovement change, so a failed update leaves no trace
        // in them.
        if (throwOnUpdate) throw std::runtime_error("broken controllable");
        ++(isFixedUpdate ? fixedUpdates : frameUpdates);
        lastMovement = {Keltra::Input::InputSystem::xAxisMovement, Keltra::Input::InputSystem::yAxisMovement};
    }
    bool IsVehicle() override { return false; }
    Engine::Camera* GetCamera() override { return camera; }
};

class FakeVehicle : public FakeControllable, public Keltra::Vehicles::IVehicle {
public:
    bool IsVehicle() override { return true; }
    std::string GetName() override { return "FakeCar"; }
    Engine::GameObject* GetGameObject() override { return gameObject(); }
    float GetClearanceRadius() override { return 2.0f; }
    const std::vector<Engine::Vector3>& GetExitPoints() override { return exits; }
    void EnableAI() override {}
    void DisableAI() override {}
    void SetNavigationProvider(INavigationProvider*) override {}
    bool IsObstacleInTheWay() override { return false; }
    std::string GetObstacleType() override { return ""; }
    std::string GetType() override { return "Wheeled"; }
    std::string GetDriverType() override { return "Player"; }
    Engine::Vector3 GetVelocity() override { return Engine::Vector3::zero(); }

    // GetExitPoints returns a reference to this member, so points a test adds here are seen by the
    // next call.
    std::vector<Engine::Vector3> exits;
};

}  // namespace GameflowTest
