/*
 * Instantiates the game's real prop templates by key and checks that the data wires them up as the
 * components expect. Make turns a key into a live object, and the tests then look for components,
 * filled references and tags on it. No frames are run here, so the checks see the objects as they
 * come out of the template, before any gameplay acts on them.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/data/Template.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "gameflow/player/PlayerCharacter.h"
#include "tests/world/props/PropsFixture.h"
#include "world/pickups/BaseCollectable.h"
#include "world/props/DropItemsRotator.h"
#include "world/props/Grenade.h"
#include "world/props/ObjectiveCircle.h"
#include "world/props/OptimizedRigidbody.h"
#include "world/props/PropaneTankExplosive.h"

using namespace Keltra::Props;

namespace {
using PropTemplatesTest = PropsTest::PropsTest;

Engine::GameObject* Make(const std::string& key) {
    auto t = Engine::Templates::Get(key);
    // A non-fatal check, because the fatal ASSERT macros work only in functions returning void.
    // The caller gets null for an unknown key.
    EXPECT_NE(t, nullptr) << key;
    return t ? Engine::Instantiate(*t, {0, 50, 0}, Engine::Quaternion::identity()) : nullptr;
}
}  // namespace

TEST_F(PropTemplatesTest, TheExplosivesAreWiredToTheirOwnParts) {
    Engine::GameObject* go = Make("Grenade");
    ASSERT_NE(go, nullptr);
    auto* grenade = go->GetComponent<Grenade>();
    ASSERT_NE(grenade, nullptr);
    // These references are filled from template data, so a renamed or missing part shows up here
    // as an empty one.
    EXPECT_TRUE(grenade->grenadeRenderer && grenade->grenadeCollider && grenade->rigidbody &&
                grenade->explosion);
    // The explosion must lead to an object that carries a particle system; a filled reference
    // alone would not prove that.
    EXPECT_NE(grenade->explosion->GetComponent<Engine::ParticleSystem>(), nullptr);

    auto* tank = Make("PropaneTank")->GetComponent<PropaneTankExplosive>();
    ASSERT_NE(tank, nullptr);
    EXPECT_TRUE(tank->meshObject && tank->explosionParticles && tank->explosionAudio);
    ASSERT_NE(tank->explosionAudio->clip(), nullptr);
    EXPECT_EQ(tank->GetUnitType(), "PropaneTank");
    EXPECT_FALSE(tank->IsTargetable());
}

TEST_F(PropTemplatesTest, EveryPickupIsATriggerWithItsKindAndASpinningItem) {
    for (const char* key : {"AmmoPickup", "MedKitPickup", "MoneyPickup", "GrenadePickup"}) {
        SCOPED_TRACE(key);
        Engine::GameObject* go = Make(key);
        ASSERT_NE(go, nullptr);
        // The instance has to keep the template's plain name, with nothing appended.
        EXPECT_EQ(go->name, key);
        auto* pickup = go->GetComponent<Keltra::Pickups::BaseCollectable>();
        ASSERT_NE(pickup, nullptr);
        ASSERT_TRUE(pickup->collectableCollider);
        EXPECT_GT(pickup->amount, 0);
        // Searches the children too, so the spinning item may be a separate part below the pickup.
        EXPECT_NE(go->GetComponentInChildren<DropItemsRotator>(), nullptr);
    }
}

TEST_F(PropTemplatesTest, TheCrateTheRingAndTheCharactersTags) {
    EXPECT_NE(Make("PropCrate")->GetComponent<OptimizedRigidbody>(), nullptr);
    auto* ring = Make("ObjectiveRing")->GetComponent<ObjectiveCircle>();
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->renderer);

    auto* character = Make("PlayerCharacter")->GetComponent<PlayerCharacter>();
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->gameObject()->tag, "Player");
    // The trigger capsule's object has a tag of its own, distinct from the body's "Player", so the
    // two can be told apart by tag.
    EXPECT_EQ(character->capsuleTriggerCollider->gameObject()->tag, "PlayerCharacter");
    EXPECT_EQ(character->GetCamera()->gameObject()->tag, "MainCamera");
}
