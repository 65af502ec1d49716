#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/data/Template.h"
#include "engine/input/InputManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/Storage.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/globalconfig/GlobalConfig.h"
#include "framework/storage/FileStorage.h"
#include "gameflow/equipment/EquipmentManager.h"
#include "gameflow/game/Player.h"
#include "gameflow/game/PossessingManager.h"
#include "gameflow/input/InputSystem.h"
#include "gameflow/player/PlayerCharacter.h"
#include "gameflow/player/PlayerCombatLink.h"
#include "tests/support/TestRuntime.h"

namespace PlayerTest {

// A fader that finishes at once, so possession hand-overs complete within the frame that asks for them.
inline void FadeAtOnce() {
    Keltra::Events::EventSystem::CallEvent(GameEvent::ScreenFaded);
}
inline void UnFadeAtOnce() {
    Keltra::Events::EventSystem::CallEvent(GameEvent::ScreenUnFaded);
}

// Stands in for the spring arm, which lives in a higher library: it turns the camera rig to the control
// rotation after every update, so the camera looks where the player steers, not where the character faces.
class ControlRotationRig : public Engine::Behaviour {
public:
    const char* TypeName() const override { return "ControlRotationRig"; }
    static void Reflect(Engine::Reflector<ControlRotationRig>&) {}
    int ExecutionOrder() const override { return 1000; }
    void LateUpdate() override {
        transform()->SetRotation(Engine::Quaternion::Euler(Keltra::Input::InputSystem::ControllRotation()));
    }
};

// A unit that only takes what it is given: an aiming target, or the body of a test car.
class FakeUnit : public virtual Keltra::Units::IUnit {
public:
    int32_t health = 100;
    int damageCalls = 0;
    Engine::Signal<IUnit*>& OnHealthUpdated() override { return healthUpdated; }
    Engine::Signal<IUnit*>& OnKilled() override { return killed; }
    std::string GetUnitType() const override { return "Car"; }
    bool IsTargetable() const override { return true; }
    Engine::Vector3 GetHealthBarOffset() const override { return {}; }
    int32_t GetHealth() const override { return health; }
    int32_t GetMaxHealth() const override { return 100; }
    int32_t GetArmor() const override { return 0; }
    int32_t GetMaxArmor() const override { return 0; }
    void ReceiveDamage(int32_t amount, const std::string&, const std::string&) override {
        ++damageCalls;
        health = std::max(0, health - amount);
    }
    void ReceiveHeal(int32_t, const std::string&, const std::string&) override {}
    void ReceiveArmor(int32_t, const std::string&, const std::string&) override {}
    void Kill(const std::string&, const std::string&) override {
        health = 0;
        killed.Invoke(this);
    }

    Engine::Signal<IUnit*> healthUpdated;
    Engine::Signal<IUnit*> killed;
};

class TargetUnit : public Engine::Behaviour, public FakeUnit {
public:
    Engine::Transform* GetShootingTarget() const override { return transform(); }
};

// The game scene a character lives in: the input system and the possession manager on flat ground, a fresh
// data folder, an empty inventory. The character is the real template with the rig above in place of the
// spring arm (the world tests run the whole template).
class CharacterTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Engine::Storage::SetPersistentRoot(dir.path());
        Engine::Preferences::UseInMemoryStore();
        Keltra::Storage::Files::FileStorage::Init();
        Keltra::Equipment::EquipmentManager::Init();
        Player::Init(false);
        PlayerCombatLink::isReloading = nullptr;
        using Keltra::Events::EventSystem;
        using Keltra::Events::Listener;
        EventSystem::RegisterEventListener(GameEvent::FadeScreen, Listener::Of(&FadeAtOnce));
        EventSystem::RegisterEventListener(GameEvent::UnFadeScreen, Listener::Of(&UnFadeAtOnce));
        observer =
            EventSystem::AddRaiseObserver([this](std::string_view name) { raised.emplace_back(name); });

        Engine::GameObject::Create("InputSystem")->AddComponent<Keltra::Input::InputSystem>();
        Engine::GameObject::Create("PossessingManager")->AddComponent<PossessingManager>();
        // A triangle ground, like the city's: ray tests against triangles are exact.
        Engine::GameObject* ground = Engine::GameObject::Create("Ground");
        ground->AddComponent<Engine::MeshCollider>()->SetMesh(
            {{-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100}}, {0, 2, 1, 0, 3, 2});
    }
    void TearDown() override {
        using Keltra::Events::EventSystem;
        using Keltra::Events::Listener;
        EventSystem::RemoveRaiseObserver(observer);
        EventSystem::UnRegisterEventListener(GameEvent::FadeScreen, Listener::Of(&FadeAtOnce));
        EventSystem::UnRegisterEventListener(GameEvent::UnFadeScreen, Listener::Of(&UnFadeAtOnce));
        RuntimeTest::TearDown();
        PlayerCombatLink::isReloading = nullptr;
        Engine::Preferences::Reopen();
        Engine::Storage::ResetRoots();
    }

    static Engine::Json CharacterJson() {
        Engine::Json j = Engine::Templates::Get("PlayerCharacter")->root();
        for (Engine::Json& child : j["children"])
            if (child["name"] == "CameraRig")
                child["components"] = Engine::Json::array({{{"type", "ControlRotationRig"}}});
        return j;
    }
    // Created at `at` and, unless told otherwise, possessed the way the game manager does it.
    PlayerCharacter* Spawn(Engine::Vector3 at = {0, 0, 0}, bool possess = true) {
        Engine::GameObject* go = Engine::Instantiate(*Engine::Template::FromJson(CharacterJson()), at,
                                                     Engine::Quaternion::identity());
        auto* character = go->GetComponent<PlayerCharacter>();
        if (possess)
            Keltra::Events::EventSystem::CallEvent(GameEvent::PossessControllable,
                                                   PossessControllableEventArgs(character, false, true));
        Frames(5);  // settle on the ground
        raised.clear();
        return character;
    }

    static Engine::InputManager& Input() { return Engine::InputManager::Current(); }
    static void Stick(Engine::Vector2 value) { Input().SetActionValue("move", value); }

    int Count(std::string_view name) const {
        int n = 0;
        for (const auto& r : raised) n += r == name;
        return n;
    }
    static Engine::GameObject* Box(const std::string& name, Engine::Vector3 at, Engine::Vector3 size,
                                   bool trigger = false) {
        Engine::GameObject* go = Engine::GameObject::Create(name);
        go->transform()->SetPosition(at);
        auto* box = go->AddComponent<Engine::BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return go;
    }

    TestSupport::TempDir dir;
    int observer = 0;
    std::vector<std::string> raised;
};

}  // namespace PlayerTest
