/*
 * Drives the weapon roster through the events a running game raises, then checks what the
 * character, the weapon records and nearby pedestrians make of it. In the possession tests, Spawn
 * creates a character and possesses it, which gives the roster that character's holder, and a
 * NextWeaponPressed event then puts the pistol's model under it. The pedestrian test skips
 * possession and starts the roster on the fixture's own holder. Weapon records outlive the
 * characters that carry them, so the tests look closely at what is left in a record once its
 * holder has gone.
 */
#include <gtest/gtest.h>

#include "combat/weapons/Weapon.h"
#include "combat/weapons/WeaponManager.h"
#include "engine/data/Template.h"
#include "engine/physics/MeshCollider.h"
#include "framework/events/EventSystem.h"
#include "gameflow/game/Player.h"
#include "gameflow/game/PossessingManager.h"
#include "gameflow/input/InputSystem.h"
#include "gameflow/player/PlayerCharacter.h"
#include "tests/combat/weapons/WeaponFixture.h"
#include "vehicles/pedestrians/Pedestrian.h"

namespace {

using Keltra::Events::EventSystem;
using Keltra::Events::Listener;
using Keltra::Weapons::WeaponManager;

// Answers a fade request with its completion inside the same call, so a sequence that waits for
// ScreenFaded goes on without a fade being played.
void FadeAtOnce() {
    EventSystem::CallEvent(GameEvent::ScreenFaded);
}
void UnFadeAtOnce() {
    EventSystem::CallEvent(GameEvent::ScreenUnFaded);
}

// The roster behind the real character: possession hands it the weapon holder, losing input drops to fists.
class WeaponSeamTest : public WeaponTest::WeaponTest {
protected:
    // The fade listeners and the managers have to exist before Spawn raises PossessControllable,
    // so they are all made here and not in the tests.
    void SetUp() override {
        WeaponTest::SetUp();
        Player::Init(false);
        EventSystem::RegisterEventListener(GameEvent::FadeScreen, Listener::Of(&FadeAtOnce));
        EventSystem::RegisterEventListener(GameEvent::UnFadeScreen, Listener::Of(&UnFadeAtOnce));
        Engine::GameObject::Create("InputSystem")->AddComponent<Keltra::Input::InputSystem>();
        Engine::GameObject::Create("PossessingManager")->AddComponent<PossessingManager>();
        // A flat square of 200 by 200 units at height 0, built from two triangles that share a
        // diagonal, gives the character something to stand on.
        Engine::GameObject::Create("Ground")->AddComponent<Engine::MeshCollider>()->SetMesh(
            {{-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100}}, {0, 2, 1, 0, 3, 2});
        // The order of the list matters: one step on from Fists is Pistol, and the tests count on
        // that.
        Engine::Json roster = {
            {"name", "WeaponManager"},
            {"components", {{{"type", "WeaponManager"}, {"allWeapons", {"Fists", "Pistol", "Rifle"}}}}}};
        Engine::Instantiate(*Engine::Template::FromJson(roster));
    }
    // Listeners are matched by function, so the same two are named again here. Left registered,
    // they would still answer fades in later tests.
    void TearDown() override {
        EventSystem::UnRegisterEventListener(GameEvent::FadeScreen, Listener::Of(&FadeAtOnce));
        EventSystem::UnRegisterEventListener(GameEvent::UnFadeScreen, Listener::Of(&UnFadeAtOnce));
        WeaponTest::TearDown();
    }
    // Places a character at the origin and possesses it. The five frames let the possession settle
    // before a test looks at the result.
    PlayerCharacter* Spawn() {
        Engine::GameObject* go = Engine::Instantiate(*Engine::Templates::Get("PlayerCharacter"), {0, 0, 0},
                                                     Engine::Quaternion::identity());
        auto* character = go->GetComponent<PlayerCharacter>();
        EventSystem::CallEvent(GameEvent::PossessControllable,
                               PossessControllableEventArgs(character, false, true));
        Frames(5);
        return character;
    }
    // Gives "none" when there is no current weapon, so a failed comparison prints a readable name
    // instead of dereferencing null.
    static std::string Current() {
        auto w = WeaponManager::GetCurrentWeapon();
        return w ? w->name : "none";
    }
};

TEST_F(WeaponSeamTest, PossessionArmsTheHandAndLosingInputDropsToFists) {
    PlayerCharacter* character = Spawn();
    EXPECT_EQ(Current(), "Fists");
    EXPECT_EQ(WeaponManager::weaponHolder.Get(), character->weaponHolder.Get());
    EXPECT_EQ(character->gameObject()->layer, Keltra::Helpers::GameLayers::Player);

    EventSystem::CallEvent(GameEvent::NextWeaponPressed);
    auto pistol = WeaponManager::GetCurrentWeapon();
    ASSERT_EQ(pistol->name, "Pistol");
    ASSERT_TRUE(pistol->spawnedWeapon);
    EXPECT_EQ(pistol->spawnedWeapon->transform()->parent(), character->weaponHolder.Get());
    EXPECT_EQ(pistol->spawnedWeapon->transform()->parent()->gameObject()->name, "WeaponHolder");

    // The handle is taken before possession ends, because the record drops its own reference on
    // despawn. It reads as empty once the object is destroyed, which is given one frame to happen.
    Engine::Handle<Engine::GameObject> model = pistol->spawnedWeapon;
    character->Unpossessed();
    EXPECT_EQ(Current(), "Fists");
    Frames(1);
    EXPECT_FALSE(model) << "the pistol's model is gone";
}

TEST_F(WeaponSeamTest, ACharacterGoneWithThePistolOutLeavesNothingForTheNextOne) {
    PlayerCharacter* first = Spawn();
    EventSystem::CallEvent(GameEvent::NextWeaponPressed);
    auto pistol = WeaponManager::GetCurrentWeapon();
    // Shots are gated by a clock that the test moves by hand; a full second is longer than the gap
    // the pistol needs.
    now += 1.0;
    ASSERT_TRUE(pistol->Shoot());
    // The model hangs under the character's holder, so it is destroyed with the character and
    // nobody calls Despawn on the pistol.
    Engine::Object::Destroy(first->gameObject());
    Frames(2);
    EXPECT_FALSE(pistol->IsSpawned());

    PlayerCharacter* second = Spawn();
    EXPECT_EQ(Current(), "Fists");
    // The first character's shot left a bullet pool in the record. By the time the second one is
    // possessed it must be gone, or bullets of the old model could be reused.
    EXPECT_FALSE(pistol->bulletPool) << "the old pool is disposed";
    EventSystem::CallEvent(GameEvent::NextWeaponPressed);
    ASSERT_TRUE(pistol->IsSpawned());
    EXPECT_EQ(pistol->spawnedWeapon->transform()->parent(), second->weaponHolder.Get());
    now += 1.0;
    EXPECT_TRUE(pistol->Shoot());
}

}  // namespace

namespace {

// The near walker stands about 8.5 units from the origin and the far one about 85, so one shot has
// to reach the first and miss the second.
TEST_F(WeaponSeamTest, AWalkerNearAShotHidesAndOneFarAwayDoesNot) {
    auto* nearWalker = Engine::Instantiate(*Engine::Templates::Get("Pedestrian1"), {3, 0.05f, 8},
                                           Engine::Quaternion::identity())
                           ->GetComponent<Keltra::Pedestrians::Pedestrian>();
    auto* farWalker = Engine::Instantiate(*Engine::Templates::Get("Pedestrian1"), {60, 0.05f, 60},
                                          Engine::Quaternion::identity())
                          ->GetComponent<Keltra::Pedestrians::Pedestrian>();
    Frames(2);
    // No character is possessed here, so the roster gets the fixture's holder directly and is
    // stepped from Fists to Pistol by hand.
    WeaponManager::Init(holder);
    WeaponManager::NextWeapon();
    now += 1.0;
    ASSERT_TRUE(WeaponManager::GetCurrentWeapon()->Shoot());
    EXPECT_EQ(nearWalker->currentState, Keltra::Pedestrians::PedestrianState::Hide);
    EXPECT_NE(farWalker->currentState, Keltra::Pedestrians::PedestrianState::Hide);
}

}  // namespace
