/*
 * Flies the player character with the jetpack and checks thrust, hovering, engine effects and
 * event listeners. Equip puts a fresh character at a given height and raises the equip event,
 * after which the character holds the spawned device. Input then arrives by two routes: the stick
 * through the input system and the lift through global events. The tests run frames or seconds and
 * read the results from the character's body and from the jetpack's own fields.
 */
#include "world/props/JetPack.h"

#include <gtest/gtest.h>

#include "engine/data/Template.h"
#include "engine/physics/Rigidbody.h"
#include "tests/gameflow/player/CharacterFixture.h"

using Engine::Vector3;
using Keltra::Events::EventSystem;
using Keltra::Props::JetPack;

namespace {

class JetPackTest : public PlayerTest::CharacterTest {
protected:
    // The character `height` above the ground, still, wearing the real jetpack.
    JetPack* Equip(float height, float mass = 80.0f) {
        // A test may call this repeatedly. Destroy is deferred, so a frame passes to let the old
        // character and its listeners go before the next one appears.
        if (character) {
            Engine::Object::Destroy(character->gameObject());
            Frames(1);
        }
        character = Spawn({0, height, 0});
        Engine::Rigidbody* body = character->rigidbody.Get();
        body->SetMass(mass);
        character->transform()->SetPosition({0, height, 0});
        // Height and velocity are set explicitly after the spawn, so the hover checks measure from
        // exactly `height` and from rest.
        body->SetVelocity(Vector3::zero());
        EventSystem::CallEvent(GameEvent::EquipJetPack);
        Engine::GameObject* device = character->spawnedJetPack.Get();
        // Null means that the equip event produced no device, which is why callers assert on the
        // result before using it.
        return device ? device->GetComponent<JetPack>() : nullptr;
    }
    float Height() const { return character->transform()->position().y; }
    float VerticalSpeed() const { return character->rigidbody->velocity().y; }

    PlayerCharacter* character = nullptr;
};

}  // namespace

TEST_F(JetPackTest, WithoutInputTheCharacterHoversAndTheEnginesIdle) {
    JetPack* jetPack = Equip(20);
    ASSERT_NE(jetPack, nullptr);
    ASSERT_TRUE(jetPack->hasTarget);
    EXPECT_TRUE(jetPack->leftEngineParticles->isPlaying());
    EXPECT_TRUE(jetPack->rightEngineParticles->isPlaying());
    EXPECT_TRUE(jetPack->audioSource->isPlaying());

    RunSeconds(2);
    EXPECT_NEAR(VerticalSpeed(), 0.0f, 0.05f);
    EXPECT_NEAR(Height(), 20.0f, 0.1f);
    // Hovering has to hold after 2 s, but the engine effects are given 6 s in all to sink to their
    // idle minimum.
    RunSeconds(4);
    EXPECT_NEAR(jetPack->currentParticleLifeTime, jetPack->minPowerParticleLifeTime, 0.01f);
    EXPECT_NEAR(jetPack->currentVolume, jetPack->minVolume, 0.01f);
    // The current values are the jetpack's own bookkeeping; these checks make sure they really
    // reach both particle systems and the audio source.
    EXPECT_FLOAT_EQ(jetPack->leftEngineParticles->main.startLifetime, jetPack->currentParticleLifeTime);
    EXPECT_FLOAT_EQ(jetPack->rightEngineParticles->main.startLifetime, jetPack->currentParticleLifeTime);
    EXPECT_FLOAT_EQ(jetPack->audioSource->volume, jetPack->currentVolume);
}

TEST_F(JetPackTest, TheStickPushesOnlyInTheAirTheLiftAlways) {
    struct Case {
        const char* name;
        float height;
        Engine::Vector2 stick;
        bool lift;
        bool forwardThrust;
        bool verticalThrust;
    };
    const Case cases[] = {
        {"stick on the ground", 0, {0, 1}, false, false, false},
        {"lift on the ground", 0, {0, 0}, true, false, true},
        {"stick in the air", 20, {0, 1}, false, true, false},
        {"both in the air", 20, {1, 1}, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stick belongs to the input system, not to the character, so the last case's position
        // would otherwise carry over into the new flight.
        Stick({0, 0});
        JetPack* jetPack = Equip(c.height);
        ASSERT_NE(jetPack, nullptr);
        Stick(c.stick);
        // No release follows. The next case gets a new character and jetpack, so a held lift does
        // not leak: "stick in the air" expects no vertical thrust right after "lift on the
        // ground".
        if (c.lift) EventSystem::CallEvent(GameEvent::LiftUpPressed);
        // The stick reaches the input system in a frame's update; the jetpack reads it at the next fixed
        // step.
        Frames(4);
        EXPECT_EQ(jetPack->finalThrust.z != 0.0f, c.forwardThrust);
        // Sideways thrust also needs a sideways stick: in the air {0, 1} gives z but no x, while
        // {1, 1} gives both.
        EXPECT_EQ(jetPack->finalThrust.x != 0.0f, c.forwardThrust && c.stick.x != 0.0f);
        EXPECT_FLOAT_EQ(jetPack->finalThrust.y, c.lift ? jetPack->flyThrustStrength.y : 0.0f);
        // Forward input tilts the flaps down at the front.
        if (c.stick.y > 0) {
            EXPECT_LT(jetPack->currentWingAngleForwardBack, 0.0f);
        }
    }
}

TEST_F(JetPackTest, HoldingLiftFromTheGroundClimbsAboveRoofHeightWithinTwoSeconds) {
    // The template's own mass: the content is tuned for the real character.
    character = Spawn();
    // The event is raised directly because Equip would overwrite the mass with its default of 80.
    EventSystem::CallEvent(GameEvent::EquipJetPack);
    Frames(1);
    EventSystem::CallEvent(GameEvent::LiftUpPressed);
    RunSeconds(2);
    EXPECT_GT(Height(), 12.5f);
    EventSystem::CallEvent(GameEvent::LiftUpReleased);
}

TEST_F(JetPackTest, WithoutACharacterOrItsBodyTheJetPackStaysInert) {
    // The pass without a character has to come first, since the second pass spawns one.
    for (bool withCharacter : {false, true}) {
        SCOPED_TRACE(withCharacter ? "character without a body" : "no character");
        if (withCharacter) {
            character = Spawn();
            // Removed at once rather than at the end of a frame, so the jetpack created below
            // never sees a body.
            Engine::Object::DestroyImmediate(character->rigidbody.Get());
        }
        Engine::GameObject* device = Engine::Instantiate(*Engine::Templates::Get("JetPack"));
        auto* jetPack = device->GetComponent<JetPack>();
        // The device was instantiated by hand instead of through EquipJetPack, so the test
        // announces it itself.
        EventSystem::CallEvent(GameEvent::JetPackEquipped);
        EventSystem::CallEvent(GameEvent::LiftUpPressed);
        Frames(5);
        EXPECT_FALSE(jetPack->hasTarget);
        EXPECT_FALSE(jetPack->leftEngineParticles->isPlaying());
        EXPECT_FALSE(jetPack->audioSource->isPlaying());
        // A jetpack without a target must not listen for the lift at all, or a later press would
        // act on a missing body.
        EXPECT_FALSE(EventSystem::HasEventListeners(GameEvent::LiftUpReleased));
        Engine::Object::Destroy(device);
        Frames(1);
    }
}

TEST_F(JetPackTest, AfterUnequippingLiftPressesReachNothing) {
    JetPack* jetPack = Equip(20);
    ASSERT_NE(jetPack, nullptr);
    // Shows that the lift was being listened to while equipped; without this the checks after
    // unequipping could pass for the wrong reason.
    EXPECT_TRUE(EventSystem::HasEventListeners(GameEvent::LiftDownPressed));
    EventSystem::CallEvent(GameEvent::UnEquipJetPack);
    Frames(1);
    EXPECT_EQ(character->spawnedJetPack.Get(), nullptr);
    for (const char* event : {GameEvent::LiftUpPressed, GameEvent::LiftUpReleased, GameEvent::LiftDownPressed,
                              GameEvent::LiftDownReleased, GameEvent::JetPackEquipped})
        EXPECT_FALSE(EventSystem::HasEventListeners(event)) << event;
    // With the device gone, a press and the frame after it must pass without touching the
    // destroyed jetpack.
    EventSystem::CallEvent(GameEvent::LiftUpPressed);
    Frames(1);
}
