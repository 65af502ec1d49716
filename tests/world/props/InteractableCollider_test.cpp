/*
 * Checks that a trigger box announces, through two global events, when the player character comes
 * within reach of an interactable object and when that ends. The fixture's listeners keep the
 * object carried by the last event of either kind in file-level pointers, while the inherited
 * Count tells how often an event was raised. A test moves or destroys something, runs frames so
 * that physics can report the overlap, and then compares the counts with the collider's own
 * inRange flag.
 */
#include "world/props/InteractableCollider.h"

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "framework/events/EventArgs.h"
#include "tests/gameflow/player/CharacterFixture.h"

using Keltra::Events::ArgsAs;
using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Events::Listener;
using Keltra::Interactions::IInteractable;
using Keltra::Interactions::InteractionRequirements;
using Keltra::Props::InteractableCollider;

namespace {

class Kiosk : public Engine::Behaviour, public IInteractable {
public:
    bool open = true;
    void Interact() override {}
    // Follows `open`, so a test can make the kiosk unusable without touching the trigger.
    bool CanInteract() override { return open; }
    Engine::GameObject* GetObjectRef() override { return gameObject(); }
    std::string GetInteractableType() override { return "Kiosk"; }
    std::string GetInteractionText() override { return "Use"; }
    InteractionRequirements GetInteractionRequirements() override { return InteractionRequirements::none; }
};

// The listeners are plain functions with no fixture to write to, so what they receive is kept at
// file level.
IInteractable* lastInRange = nullptr;
IInteractable* lastOutOfRange = nullptr;
void OnInRange(const EventArgs<>* args) {
    // The cast gives null for arguments of another type, and then the previous record stays as it
    // was.
    if (auto* a = ArgsAs<EventArgs<IInteractable*>>(args)) lastInRange = a->value;
}
void OnOutOfRange(const EventArgs<>* args) {
    if (auto* a = ArgsAs<EventArgs<IInteractable*>>(args)) lastOutOfRange = a->value;
}

// A kiosk at (0, 0, 6) with a 3-unit trigger box around it, and the player character standing at the origin.
class InteractableColliderTest : public PlayerTest::CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        // These outlive a single test, so a pointer left by the previous one could pass for a
        // fresh event.
        lastInRange = lastOutOfRange = nullptr;
        EventSystem::RegisterEventListener(GameEvent::InteractableInRange, Listener::Of(&OnInRange));
        EventSystem::RegisterEventListener(GameEvent::InteractableOutOfRange, Listener::Of(&OnOutOfRange));
        // Centred at z 6 and 3 deep, the box reaches from z 4.5 to 7.5, so a character at the
        // origin starts outside it.
        Engine::GameObject* go = Box("Kiosk", {0, 1, 6}, {3, 2, 3}, true);
        kiosk = go->AddComponent<Kiosk>();
        zone = go->AddComponent<InteractableCollider>();
        zone->interactableRef = kiosk;
        character = Spawn();
    }
    void TearDown() override {
        EventSystem::UnRegisterEventListener(GameEvent::InteractableInRange, Listener::Of(&OnInRange));
        EventSystem::UnRegisterEventListener(GameEvent::InteractableOutOfRange, Listener::Of(&OnOutOfRange));
        CharacterTest::TearDown();
    }
    void MoveCharacter(Engine::Vector3 to) {
        character->transform()->SetPosition(to);
        // Setting the position only moves the transform; the frames let physics notice the new
        // overlap before the caller checks.
        Frames(3);
    }

    Kiosk* kiosk = nullptr;
    InteractableCollider* zone = nullptr;
    PlayerCharacter* character = nullptr;
};

}  // namespace

TEST_F(InteractableColliderTest, WalkingInAndOutShowsAndHidesThePromptOnce) {
    EXPECT_EQ(zone->interactable(), kiosk);
    MoveCharacter({0, 0, 6});
    EXPECT_EQ(Count(GameEvent::InteractableInRange), 1);  // the character's trigger capsule does not count
    EXPECT_EQ(lastInRange, kiosk);
    EXPECT_TRUE(zone->inRange());

    MoveCharacter({0, 0, 0});
    EXPECT_EQ(Count(GameEvent::InteractableOutOfRange), 1);
    EXPECT_EQ(lastOutOfRange, kiosk);
    EXPECT_FALSE(zone->inRange());
}

TEST_F(InteractableColliderTest, NothingIsOfferedWhileTheObjectCannotBeUsed) {
    kiosk->open = false;
    MoveCharacter({0, 0, 6});
    EXPECT_EQ(Count(GameEvent::InteractableInRange), 0);
    EXPECT_FALSE(zone->inRange());
}

TEST_F(InteractableColliderTest, OtherBodiesDoNotCount) {
    // The box's top is at y 2 and the crate's underside starts at y 2.5, so the crate has to fall
    // into the trigger during the frames below.
    Engine::GameObject* crate = Box("Crate", {0, 3, 6}, {1, 1, 1});
    crate->AddComponent<Engine::Rigidbody>();
    Frames(40);
    EXPECT_EQ(Count(GameEvent::InteractableInRange), 0);
}

TEST_F(InteractableColliderTest, DestroyingTheTriggerWithThePlayerInsideTakesThePromptAway) {
    MoveCharacter({0, 0, 6});
    ASSERT_TRUE(zone->inRange());
    // The character never walks out here, so the out-of-range event can only come from the removal
    // of the object.
    Engine::Object::Destroy(kiosk->gameObject());
    Frames(2);
    EXPECT_EQ(Count(GameEvent::InteractableOutOfRange), 1);
}
