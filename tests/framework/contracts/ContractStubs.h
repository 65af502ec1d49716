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
    std::string GetName() override { return "Stub"; }
    Engine::GameObject* GetGameObject() override { return gameObject(); }
    float GetClearanceRadius() override { return 2.0f; }
    const std::vector<Engine::Vector3>& GetExitPoints() override { return exits; }
    void EnableAI() override {}
    void DisableAI() override {}
    void SetNavigationProvider(INavigationProvider* provider) override { navigation = provider; }
    bool IsObstacleInTheWay() override { return false; }
    std::string GetObstacleType() override { return ""; }
    std::string GetType() override { return "Wheeled"; }
    std::string GetDriverType() override { return "Ai"; }
    Engine::Vector3 GetVelocity() override { return {}; }

    std::vector<Engine::Vector3> exits;
    INavigationProvider* navigation = nullptr;
};

}  // namespace ContractStubs
