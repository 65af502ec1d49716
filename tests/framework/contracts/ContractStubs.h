#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "framework/contracts/IVehicle.h"
#include "framework/contracts/Player.h"

// Stand-ins for the game flow's player character and for a vehicle, for framework tests that only need the
// contracts. The real PlayerCharacter lives above the framework and is never linked into these tests.
class PlayerCharacter : public Engine::Behaviour {};

namespace ContractStubs {

class StubVehicle : public Engine::Behaviour, public Keltra::Vehicles::IVehicle {
public:
    Engine::Signal<IVehicle*>& OnDestroyed() override { return destroyed; }
    std::string GetName() const override { return "Stub"; }
    Engine::GameObject* GetGameObject() const override { return gameObject(); }
    float GetClearanceRadius() const override { return 2.0f; }
    const std::vector<Engine::Vector3>& GetExitPoints() const override { return exits; }
    void EnableAI() override {}
    void DisableAI() override {}
    void SetNavigationProvider(std::shared_ptr<INavigationProvider> provider) override {
        navigation = provider;
    }
    bool IsObstacleInTheWay() const override { return false; }
    std::string GetObstacleType() const override { return ""; }
    std::string GetType() const override { return "Wheeled"; }
    std::string GetDriverType() const override { return "Ai"; }
    Engine::Vector3 GetVelocity() const override { return {}; }

    Engine::Signal<IVehicle*> destroyed;
    std::vector<Engine::Vector3> exits;
    std::shared_ptr<INavigationProvider> navigation;
};

}  // namespace ContractStubs
