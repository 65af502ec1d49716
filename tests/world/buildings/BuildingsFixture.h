#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/data/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "framework/assetloading/AssetManager.h"
#include "framework/assetloading/ObjectDictionary.h"
#include "framework/currencies/CurrencyManager.h"
#include "framework/helpers/TriggerCollider.h"
#include "tests/gameflow/FakeControllable.h"
#include "tests/gameflow/player/CharacterFixture.h"

namespace BuildingsTest {

// The tests' vehicle, made a unit: a box body that keeps what it is healed with. Its name and driver can be
// set, so it can stand in for the game's "Sedan" driven by the player.
class FakeCar : public GameflowTest::FakeVehicle, public PlayerTest::FakeUnit {
public:
    std::string name = "Sedan";
    std::string driverType = "Player";
    int heals = 0;
    std::string healInstigator, healSource;

    const char* TypeName() const override { return "TestParkedCar"; }
    static void Reflect(Engine::Reflector<FakeCar>&) {}
    std::string GetName() override { return name; }
    std::string GetDriverType() override { return driverType; }
    Engine::Transform* GetShootingTarget() const override { return transform(); }
    void ReceiveHeal(int32_t amount, const std::string& instigator, const std::string& source) override {
        ++heals;
        health = std::min(GetMaxHealth(), health + amount);
        healInstigator = instigator;
        healSource = source;
    }
};

// The character's test ground with 3000 "Money" in a fresh data folder, and a catalogue whose only object
// template, "Sedan", is the fake car; the dictionary knows it by that name.
class BuildingsTest : public PlayerTest::CharacterTest {
protected:
    static constexpr float kCarHalfHeight = 0.7f;

    void SetUp() override {
        CharacterTest::SetUp();
        Keltra::Currencies::CurrencyManager::Init();
        Keltra::Currencies::CurrencyManager::RegisterCurrency("Money", 3000);
        Write("catalog.json", R"({"folders": [{"folder": "templates", "type": "GameObject"}]})");
        Write("templates/Sedan.json", R"({"name": "Sedan", "components": [
            {"type": "Rigidbody", "mass": 1200},
            {"type": "BoxCollider", "size": [2, 1.4, 4]},
            {"type": "TestParkedCar"}]})");
        Engine::Assets::InitializeAsync((content.path() / "catalog.json").string());
        Keltra::AssetLoading::AssetManager::Init();
        ASSERT_TRUE(runtime->RunUntil([] { return Engine::Assets::IsInitialized(); }, 10));
        // The character's templates come from the game's content.
        Engine::Templates::SetResolver([](const std::string& key) {
            return Engine::Template::LoadFile(Engine::ContentPath("templates/" + key + ".json"));
        });
        ObjectDictionary::AddObject("Sedan", Engine::AssetReference("Sedan"));
    }
    void TearDown() override {
        Keltra::Currencies::CurrencyManager::FlushPendingSave();
        Frames(2);
        CharacterTest::TearDown();
        Engine::Templates::SetResolver(nullptr);
    }
    // The same data folder under a new runtime, as at the next start of the game.
    void Restart() {
        TearDown();
        SetUp();
    }

    void Write(const std::string& relative, const std::string& text) {
        const auto path = content.path() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    static int32_t Money() {
        int32_t amount = 0;
        Keltra::Currencies::CurrencyManager::GetCurrencyAmount("Money", amount);
        return amount;
    }
    // A car standing on the ground at `at` (its base), turned by `yaw`.
    static FakeCar* Car(Engine::Vector3 at, float yaw = 0.0f, bool unit = true) {
        Engine::GameObject* go = Engine::GameObject::Create("Car");
        go->transform()->SetPosition(at + Engine::Vector3{0, kCarHalfHeight, 0});
        go->transform()->SetRotation(Engine::Quaternion::Euler(0, yaw, 0));
        go->AddComponent<Engine::Rigidbody>()->SetMass(1200);
        go->AddComponent<Engine::BoxCollider>()->SetSize({2, 1.4f, 4});
        if (!unit) {
            go->AddComponent<GameflowTest::FakeVehicle>();
            return nullptr;
        }
        return go->AddComponent<FakeCar>();
    }
    // A trigger box that counts the player only, vehicles only, or anything.
    static TriggerCollider* Zone(const std::string& name, Engine::Vector3 centre, Engine::Vector3 size,
                                 bool playerOnly, bool vehicleOnly) {
        auto* trigger = Box(name, centre, size, true)->AddComponent<TriggerCollider>();
        trigger->onlyPlayerCharacter = playerOnly;
        trigger->onlyVehicle = vehicleOnly;
        return trigger;
    }
    static void MoveTo(Engine::Component* c, Engine::Vector3 at) { c->transform()->SetPosition(at); }

    TestSupport::TempDir content;
};

}  // namespace BuildingsTest
