/*
 * Builds a small playable scene in which tests can spawn cars and a player character and watch the
 * events they cause. SetUp redirects storage to a temporary folder, initialises the static
 * systems, answers fade requests immediately and lays the ground; TearDown undoes the global
 * parts. Tests then call the spawn helpers, advance frames and query the recorded event names by
 * number or order. Much of the state is static and outlives a single test, so anything changed
 * globally in SetUp needs its counterpart in TearDown.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/data/Template.h"
#include "engine/input/InputManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/Storage.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/globalconfig/GlobalConfig.h"
#include "framework/helpers/GameLayers.h"
#include "framework/storage/FileStorage.h"
#include "gameflow/equipment/EquipmentManager.h"
#include "gameflow/game/Player.h"
#include "gameflow/game/PossessingManager.h"
#include "gameflow/input/InputSystem.h"
#include "gameflow/input/TouchTrackInput.h"
#include "gameflow/player/PlayerCharacter.h"
#include "tests/support/TestRuntime.h"
#include "vehicles/wheeled/WheeledVehicle.h"

namespace CarTest {

// A free function, so that Listener::Of builds an equal listener from the same address when
// TearDown unregisters it.
inline void FadeAtOnce() {
    Keltra::Events::EventSystem::CallEvent(GameEvent::ScreenFaded);
}
inline void UnFadeAtOnce() {
    Keltra::Events::EventSystem::CallEvent(GameEvent::ScreenUnFaded);
}

// A game scene for cars: flat ground on the "Ground" layer, the input system and the possession manager, a
// fader that finishes at once, and frames one fixed step long. Every raised event name is recorded.
class CarFixture : public TestSupport::RuntimeTest {
protected:
    using WheeledVehicle = Keltra::Vehicles::WheeledVehicle;

    Engine::RuntimeOptions Options() override {
        Engine::RuntimeOptions o;
        // At 0.02 s a frame, 50 frames make one second; the frame counts in the helpers below rely
        // on this.
        o.frameDelta = 0.02;
        return o;
    }

    void SetUp() override {
        RuntimeTest::SetUp();
        // The temporary root is set before FileStorage::Init, so file storage starts on the test's
        // own folder and not on the user's data.
        Engine::Storage::SetPersistentRoot(dir.path());
        Engine::Preferences::UseInMemoryStore();
        Keltra::Storage::Files::FileStorage::Init();
        Keltra::Equipment::EquipmentManager::Init();
        // This flag is static, so a value left by an earlier test would carry over; TearDown
        // clears it again for the next one.
        Keltra::Input::TouchTrackInput::isTracking = false;
        Keltra::Helpers::GameLayers::Init();
        Player::Init(false);
        using Keltra::Events::EventSystem;
        using Keltra::Events::Listener;
        EventSystem::RegisterEventListener(GameEvent::FadeScreen, Listener::Of(&FadeAtOnce));
        EventSystem::RegisterEventListener(GameEvent::UnFadeScreen, Listener::Of(&UnFadeAtOnce));
        observer =
            EventSystem::AddRaiseObserver([this](std::string_view name) { raised.emplace_back(name); });
        Engine::GameObject::Create("InputSystem")->AddComponent<Keltra::Input::InputSystem>();
        Engine::GameObject::Create("PossessingManager")->AddComponent<PossessingManager>();
        Engine::GameObject* ground = Engine::GameObject::Create("Ground");
        ground->layer = Keltra::Helpers::GameLayers::Ground;
        // With a height of 1 and its centre at -0.5, the box has its top exactly at y = 0, and
        // spawn points at 0.05 start just above it. It reaches 2000 units each way.
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<Engine::BoxCollider>()->SetSize({4000, 1, 4000});
    }

    void TearDown() override {
        using Keltra::Events::EventSystem;
        using Keltra::Events::Listener;
        // The observer writes into this fixture, so it goes first, before the base teardown can
        // raise further events.
        EventSystem::RemoveRaiseObserver(observer);
        EventSystem::UnRegisterEventListener(GameEvent::FadeScreen, Listener::Of(&FadeAtOnce));
        EventSystem::UnRegisterEventListener(GameEvent::UnFadeScreen, Listener::Of(&UnFadeAtOnce));
        RuntimeTest::TearDown();
        Keltra::Input::TouchTrackInput::isTracking = false;
        // The in-memory preferences and the temporary root are given up only after the runtime is
        // down, so objects that save while being destroyed still write to the test's storage.
        Engine::Preferences::Reopen();
        Engine::Storage::ResetRoots();
    }

    // The reference car at `at`, facing `yaw`. With `settle` it runs until the mode loop's second pass has
    // given it a body (no camera: the origin counts) and it stands on its springs.
    WheeledVehicle* Sedan(Engine::Vector3 at = {0, 0.05f, 0}, float yaw = 0.0f, bool settle = true) {
        Engine::GameObject* go =
            Engine::Instantiate(*Engine::Templates::Get("Sedan"), at, Engine::Quaternion::Euler(0, yaw, 0));
        go->name = "TestSedan";
        auto* car = go->GetComponent<WheeledVehicle>();
        // 110 frames are 2.2 s of simulated time. Pass settle = false to watch the car before
        // that.
        if (settle) Frames(110);
        return car;
    }

    PlayerCharacter* SpawnCharacter(Engine::Vector3 at = {0, 0.05f, -6}) {
        Engine::GameObject* go = Engine::Instantiate(*Engine::Templates::Get("PlayerCharacter"), at,
                                                     Engine::Quaternion::identity());
        auto* character = go->GetComponent<PlayerCharacter>();
        // Possession goes through the event, so it needs the PossessingManager that SetUp created;
        // the five frames after it give 0.1 s for the change to take effect.
        Keltra::Events::EventSystem::CallEvent(GameEvent::PossessControllable,
                                               PossessControllableEventArgs(character, false, true));
        Frames(5);
        return character;
    }

    static void Stick(Engine::Vector2 value) {
        Engine::InputManager::Current().SetActionValue("move", value);
    }

    int Count(std::string_view name) const {
        int n = 0;
        // The comparison yields 0 or 1, so only exact names are counted.
        for (const auto& r : raised) n += r == name;
        return n;
    }
    // The recorded names among `watched`, in order.
    std::vector<std::string> Sequence(const std::vector<std::string>& watched) const {
        std::vector<std::string> out;
        for (const std::string& name : raised)
            for (const std::string& w : watched)
                if (name == w) out.push_back(name);
        return out;
    }

    // A member, so the folder lasts until the fixture itself is destroyed, after TearDown has
    // reset the storage roots.
    TestSupport::TempDir dir;
    int observer = 0;
    std::vector<std::string> raised;
};

}  // namespace CarTest
