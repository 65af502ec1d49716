/*
 * Uses interactable objects directly and checks their effects on money, health, physics and
 * events. A use can show up in two places: the object's own OnInteracted, counted in uses, and the
 * global Interacting event, noted in lastInteracting. Bomb spots raise just the first, while the
 * ball, the thug and the base NPC are seen to raise both. The fixtures build on a character test
 * with flat ground, and the thug's tests load him from a template and follow his change into a
 * separate hostile object.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/data/Template.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "framework/currencies/CurrencyManager.h"
#include "gameflow/interactions/BallInteractable.h"
#include "gameflow/interactions/BombDefusableInteractable.h"
#include "gameflow/interactions/BombPlacementInteractable.h"
#include "gameflow/interactions/SnackMachineInteractable.h"
#include "gameflow/interactions/ThugInteractable.h"
#include "tests/gameflow/player/CharacterFixture.h"

using Keltra::Currencies::CurrencyManager;
using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Events::Listener;
using namespace Keltra::Interactions;

namespace {

// File-level because the listener is a plain function. SetUp() clears it, so null means nothing
// was announced in this test.
IInteractable* lastInteracting = nullptr;
void OnInteracting(const EventArgs<>* args) {
    if (auto* a = Keltra::Events::ArgsAs<EventArgs<IInteractable*>>(args)) lastInteracting = a->value;
}

// A player character on flat ground with a "Money" ledger, and a counter of uses per interactable.
class InteractablesTest : public PlayerTest::CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        CurrencyManager::Init();
        // The balance of 100 is the starting point for the sums in the tests below.
        CurrencyManager::RegisterCurrency("Money", 100);
        lastInteracting = nullptr;
        EventSystem::RegisterEventListener(GameEvent::Interacting, Listener::Of(&OnInteracting));
    }
    void TearDown() override {
        EventSystem::UnRegisterEventListener(GameEvent::Interacting, Listener::Of(&OnInteracting));
        // Pending currency changes are written out while the runtime is still up, so no save is
        // left waiting after the test.
        CurrencyManager::FlushPendingSave();
        CharacterTest::TearDown();
    }
    static int32_t Money() {
        // The amount comes back through the argument; it starts at 0 so that there is a defined
        // value to return.
        int32_t amount = 0;
        CurrencyManager::GetCurrencyAmount("Money", amount);
        return amount;
    }
    // The callback captures this, so the interactable must not be used after the fixture is gone.
    void CountUses(IInteractable* interactable) {
        interactable->OnInteracted.Connect([this](IInteractable*) { ++uses; });
    }

    int uses = 0;
};

TEST_F(InteractablesTest, EveryKindDescribesItselfAndPointsAtItsOwnObject) {
    struct Case {
        IInteractable* interactable;
        const char* type;
        const char* text;
    };
    Engine::GameObject* go = Engine::GameObject::Create("Spot");
    // The four components share one object, so each of them must return that same object as its
    // reference.
    const Case cases[] = {
        {go->AddComponent<BallInteractable>(), "Ball", "Throw ball up."},
        {go->AddComponent<BombPlacementInteractable>(), "Placer", "Place"},
        {go->AddComponent<BombDefusableInteractable>(), "DefusableBomb", "Defuse"},
        {go->AddComponent<SnackMachineInteractable>(), "Snacks", "Buy snack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.interactable->GetInteractableType(), c.type);
        EXPECT_EQ(c.interactable->GetInteractionText(), c.text);
        EXPECT_EQ(c.interactable->GetObjectRef(), go);
        EXPECT_TRUE(c.interactable->CanInteract());
        EXPECT_FALSE(c.interactable->GetInteractionRequirements().HasRequirements());
    }
}

TEST_F(InteractablesTest, BombSpotsOnlyNotifyTheirStage) {
    Engine::GameObject* go = Engine::GameObject::Create("Bomb");
    IInteractable* spots[] = {go->AddComponent<BombPlacementInteractable>(),
                              go->AddComponent<BombDefusableInteractable>()};
    for (IInteractable* spot : spots) {
        CountUses(spot);
        spot->Interact();
    }
    EXPECT_EQ(uses, 2);
    // The two uses are counted, but the global event is not raised and no money changes hands.
    EXPECT_EQ(Count(GameEvent::Interacting), 0);
    EXPECT_EQ(Money(), 100);
}

TEST_F(InteractablesTest, BallIsThrownUpOnceAndAnnounced) {
    Engine::GameObject* ball = Engine::GameObject::Create("Ball");
    ball->transform()->SetPosition({3, 0.5f, 0});
    ball->AddComponent<Engine::SphereCollider>();
    auto* body = ball->AddComponent<Engine::Rigidbody>();
    auto* interactable = ball->AddComponent<BallInteractable>();
    interactable->rigidbodyRef = body;
    CountUses(interactable);
    // The ball has to lie still first, so that the upward speed measured later comes from the
    // throw.
    Frames(10);  // at rest on the ground

    interactable->Interact();
    EXPECT_EQ(lastInteracting, interactable);
    EXPECT_EQ(uses, 1);
    // Physics runs in fixed steps, so the throw shows only after some frames. After three the ball
    // is still rising.
    Frames(3);
    EXPECT_GT(body->velocity().y, 1.0f);
    EXPECT_GT(ball->transform()->position().y, 0.5f);
}

TEST_F(InteractablesTest, BallWithoutBodyStillCountsAsUsed) {
    // rigidbodyRef is left unset here; the use is counted all the same and must not fail.
    auto* interactable = Engine::GameObject::Create("Ball")->AddComponent<BallInteractable>();
    CountUses(interactable);
    interactable->Interact();
    EXPECT_EQ(uses, 1);
}

TEST_F(InteractablesTest, SnackMachineTakesThePriceAndHealsThePlayerUpToTheMaximum) {
    PlayerCharacter* character = Spawn();
    auto* snacks = Engine::GameObject::Create("Snacks")->AddComponent<SnackMachineInteractable>();
    snacks->cashPrize = 20;
    snacks->healAmount = 30;
    CountUses(snacks);

    character->health = 50;
    snacks->Interact();
    // 100 - 20 leaves 80 in money, and 50 + 30 gives 80 in health.
    EXPECT_EQ(Money(), 80);
    EXPECT_EQ(character->GetHealth(), 80);
    EXPECT_EQ(uses, 1);

    // 80 + 30 would be 110, so the health stops at the maximum. The full price of 20 is still
    // taken.
    snacks->Interact();
    EXPECT_EQ(Money(), 60);
    EXPECT_EQ(character->GetHealth(), character->GetMaxHealth());
    EXPECT_EQ(uses, 2);
}

TEST_F(InteractablesTest, SnackMachineIsOfferedAndSoldOnlyWhenThePlayerCanPay) {
    PlayerCharacter* character = Spawn();
    auto* snacks = Engine::GameObject::Create("Snacks")->AddComponent<SnackMachineInteractable>();
    snacks->cashPrize = 100;
    snacks->healAmount = 30;
    CountUses(snacks);
    // A balance equal to the price is enough.
    EXPECT_TRUE(snacks->CanInteract());

    // Offered on entering the range, then the money was spent elsewhere before the press.
    CurrencyManager::RemoveCurrency("Money", 1);
    EXPECT_FALSE(snacks->CanInteract());
    character->health = 50;
    // Interact() checks the balance again instead of relying on the earlier offer. With 99 against
    // a price of 100 it takes nothing, heals nothing and reports no use.
    snacks->Interact();
    EXPECT_EQ(Money(), 99);
    EXPECT_EQ(character->GetHealth(), 50);
    EXPECT_EQ(uses, 0);
}

// A thug standing at (4, 0, 2) with his hostile self and his interaction zone as switched-off children,
// loaded from a template so the in-file references are the ones the content uses.
class ThugTest : public InteractablesTest {
protected:
    // Builds the thug from a template and keeps his two children for the checks. Hostile is loaded
    // inactive; the zone is switched off later by the use itself. The children sit at (0, 0, 0)
    // relative to him, so they stand where he stands. The references are written as paths that
    // start at the root's name.
    ThugInteractable* MakeThug() {
        Engine::Json j = {{"name", "Thug"},
                          {"position", {4, 0, 2}},
                          {"components",
                           {{{"type", "ThugInteractable"},
                             {"interactionType", "Thug"},
                             {"interactionText", "Shake down"},
                             {"unitType", "Human"},
                             {"health", 100},
                             {"maxHealth", 100},
                             {"healthBarOffset", {0, 2, 0}},
                             {"aggresiveTolvaran", "Thug/Hostile"},
                             {"interactable", "Thug/Zone"}}}},
                          {"children",
                           {{{"name", "Hostile"}, {"active", false}, {"position", {0, 0, 0}}},
                            {{"name", "Zone"}, {"position", {0, 0, 0}}}}}};
        Engine::GameObject* go = Engine::Instantiate(*Engine::Template::FromJson(j));
        hostile = go->transform()->Find("Hostile")->gameObject();
        zone = go->transform()->Find("Zone")->gameObject();
        auto* thug = go->GetComponent<ThugInteractable>();
        CountUses(thug);
        return thug;
    }
    // Call it straight after the change, as the thug is read once more before the frame that
    // removes him. The handle then turns false without touching the dead object. The hostile must
    // have no parent, since he would otherwise be destroyed along with the thug, and must keep the
    // world position.
    void ExpectTurnedHostile(ThugInteractable* thug) {
        Engine::Handle<ThugInteractable> handle(thug);
        EXPECT_TRUE(thug->aggresive());
        Frames(1);
        EXPECT_FALSE(handle);
        ASSERT_TRUE(Engine::Object::IsAlive(hostile));
        EXPECT_TRUE(hostile->activeInHierarchy());
        EXPECT_EQ(hostile->transform()->parent(), nullptr);
        EXPECT_EQ(hostile->transform()->position(), Engine::Vector3(4, 0, 2));
    }

    Engine::GameObject* hostile = nullptr;
    Engine::GameObject* zone = nullptr;
};

TEST_F(ThugTest, ReadsItsDataAsAUnit) {
    ThugInteractable* thug = MakeThug();
    EXPECT_EQ(thug->GetInteractableType(), "Thug");
    EXPECT_EQ(thug->GetInteractionText(), "Shake down");
    EXPECT_EQ(thug->GetUnitType(), "Human");
    EXPECT_EQ(thug->GetHealth(), 100);
    EXPECT_EQ(thug->GetMaxHealth(), 100);
    EXPECT_EQ(thug->GetArmor(), 0);
    EXPECT_EQ(thug->GetMaxArmor(), 0);
    EXPECT_TRUE(thug->IsTargetable());
    EXPECT_TRUE(thug->CanInteract());
    EXPECT_EQ(thug->GetHealthBarOffset(), Engine::Vector3(0, 2, 0));
    // Without a target of his own he is aimed at by his own transform; setting shootingTarget
    // replaces it.
    EXPECT_EQ(thug->GetShootingTarget(), thug->transform());
    thug->shootingTarget = zone->transform();
    EXPECT_EQ(thug->GetShootingTarget(), zone->transform());
    // Healing, armour and requirements are not supported by the thug and throw, so callers must
    // not treat him like the other interactables here.
    EXPECT_THROW(thug->ReceiveHeal(10, "Player", "Other"), std::logic_error);
    EXPECT_THROW(thug->ReceiveArmor(10, "Player", "Other"), std::logic_error);
    EXPECT_THROW(thug->GetInteractionRequirements(), std::logic_error);
}

TEST_F(ThugTest, ShakingDownPaysOnceAndLeavesTheHostileWhereHeStood) {
    ThugInteractable* thug = MakeThug();
    thug->Interact();
    // 100 + 150. The template names no amount, so the 150 is the component's default.
    EXPECT_EQ(Money(), 250);
    EXPECT_EQ(uses, 1);
    EXPECT_EQ(lastInteracting, thug);
    EXPECT_FALSE(zone->activeSelf());

    // The object lives on until the end of the frame, so a second use can still reach him. It must
    // neither pay nor count again.
    thug->Interact();  // a second press before the thug is gone
    EXPECT_EQ(Money(), 250);
    EXPECT_EQ(uses, 1);
    ExpectTurnedHostile(thug);
}

TEST_F(ThugTest, HitsAndKillsTurnHimHostileWithoutPaying) {
    for (bool kill : {false, true}) {
        SCOPED_TRACE(kill ? "kill" : "hit");
        ThugInteractable* thug = MakeThug();
        if (kill)
            thug->Kill("Player", "Car");
        else
            thug->ReceiveDamage(1, "Player", "Bullet");
        EXPECT_EQ(Money(), 100);
        EXPECT_EQ(uses, 0);
        EXPECT_EQ(lastInteracting, nullptr);
        ExpectTurnedHostile(thug);
        // The hostile is no longer a child of the thug and has to be removed by hand before the
        // next pass makes another pair.
        Engine::Object::Destroy(hostile);
        Frames(1);
    }
}

TEST_F(ThugTest, SettingAggresiveToItsValueDoesNothing) {
    ThugInteractable* thug = MakeThug();
    // He is not aggressive to begin with, so this is no change and the hostile stays inactive
    // after a frame.
    thug->SetAggresive(false);
    Frames(1);
    EXPECT_FALSE(thug->aggresive());
    EXPECT_FALSE(hostile->activeSelf());
    thug->SetAggresive(true);
    // The repeated call comes while the thug still exists and must not run the change a second
    // time.
    thug->SetAggresive(true);
    ExpectTurnedHostile(thug);
}

TEST_F(InteractablesTest, BaseNpcAnnouncesUsesAndOnlyLogsHitsAndKills) {
    auto* npc = Engine::GameObject::Create("Npc")->AddComponent<BaseInteractableNPC>();
    npc->interactionType = "Talk";
    CountUses(npc);
    npc->Interact();
    EXPECT_EQ(uses, 1);
    EXPECT_EQ(lastInteracting, npc);

    // The capture starts after the use, so it holds what the hit and the kill log.
    Engine::ScopedLogCapture capture;
    npc->ReceiveDamage(10, "Player", "Bullet");
    npc->Kill("Player", "Bullet");
    EXPECT_TRUE(
        capture.Contains("Default damage receive. Override this to apply custom damage receive result."));
    EXPECT_TRUE(capture.Contains("Default kill. Override this to apply custom kill result."));
    Frames(1);
    // A frame has passed, so a destroyed object would be gone by now; the base Kill() leaves it in
    // place.
    EXPECT_TRUE(Engine::GameObject::Find("Npc"));
}

}  // namespace
