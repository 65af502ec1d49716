#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "framework/contracts/INavigationProvider.h"
#include "tests/vehicles/wheeled/CarFixture.h"
#include "vehicles/pedestrians/Pedestrian.h"
#include "vehicles/pedestrians/PedestrianCommands.h"

namespace PedestrianTest {

// Goals from a fixed list; false once it is used up.
class ListProvider : public INavigationProvider {
public:
    explicit ListProvider(std::vector<Engine::Vector3> goals) : goals_(std::move(goals)) {}
    bool GetNextTargetPosition(Engine::Vector3& next) override {
        if (used_ >= goals_.size()) return false;
        next = goals_[used_++];
        return true;
    }

private:
    std::vector<Engine::Vector3> goals_;
    std::size_t used_ = 0;
};

// The car scene (flat ground, possession, recorded events) with a seeded generator, walkers from the real
// templates and a player camera that tests place.
class PedestrianFixture : public CarTest::CarFixture {
protected:
    using Pedestrian = Keltra::Pedestrians::Pedestrian;

    void SetUp() override {
        CarFixture::SetUp();
        Engine::Random::InitState(24);
    }

    Pedestrian* Walker(Engine::Vector3 at = {0, 0.05f, 0}, const std::string& name = "Walker",
                       const std::string& templateName = "Pedestrian1") {
        Engine::GameObject* go =
            Engine::Instantiate(*Engine::Templates::Get(templateName), at, Engine::Quaternion::identity());
        go->name = name;
        return go->GetComponent<Pedestrian>();
    }

    // A walker that stands where it is put: no goals, no walking input.
    Pedestrian* StandingWalker(Engine::Vector3 at = {0, 0.05f, 0}, const std::string& name = "Walker") {
        Pedestrian* walker = Walker(at, name);
        walker->maxSpeed = 0.0f;
        return walker;
    }

    void CameraAt(Engine::Vector3 at) {
        Engine::GameObject* go = Engine::GameObject::Create("PlayerCamera");
        go->transform()->SetPosition(at);
        Player::currentCamera = go->AddComponent<Engine::Camera>();
    }

    static std::string Info(const std::string& name) {
        return Keltra::Pedestrians::PedestrianCommands::Info(name);
    }
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
};

}  // namespace PedestrianTest
