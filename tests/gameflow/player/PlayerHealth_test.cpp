/*
 * Checks how a spawned character gains and loses health and armor through damage, quiet time, kits
 * and death, and what the rest of the game is told about it. Two plain functions listen for events
 * and append what they receive to file-level vectors. A test changes the character directly or
 * raises an event, runs simulated time where needed, then compares both the character's fields and
 * the recorded vectors. Those vectors are shared by the tests, so the fixture empties them before
 * it registers the listeners, and a test that counts updates clears them again just before the
 * step it measures.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Time.h"
#include "framework/events/OtherGameEvents.h"
#include "framework/logs/CommandConsole.h"
#include "tests/gameflow/player/CharacterFixture.h"

using Keltra::Equipment::EquipmentManager;
using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Events::Listener;
using PlayerTest::CharacterTest;

namespace {

// One health event as received, stamped with engine time on arrival, so a test can check when a
// point came back and not just its value.
struct HealthUpdate {
    int32_t health, armor;
    bool isDamage;
    double time;
};
std::vector<HealthUpdate> updates;
// A payload that is not of the health and armor type is skipped, because the cast result is tested
// before use.
void OnHealthUpdated(const Keltra::Events::EventArgs<>* args) {
    if (auto* a = Keltra::Events::ArgsAs<PlayerHealthArmorUpdatedEventArgs>(args))
        updates.push_back({a->newHealth, a->newArmor, a->isDamage, Engine::Time::time()});
}
std::vector<std::string> armoryItems;
void OnArmoryItem(const Keltra::Events::EventArgs<>* args) {
    if (auto* a = Keltra::Events::ArgsAs<EventArgs<std::string>>(args)) armoryItems.push_back(a->value);
}

class HealthTest : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        updates.clear();
        armoryItems.clear();
        // Registered before the spawn, so an event raised while the character appears would be
        // recorded too. Tests that need an exact count clear the vector first.
        EventSystem::RegisterEventListener(GameEvent::PlayerHealthUpdated, Listener::Of(&OnHealthUpdated));
        EventSystem::RegisterEventListener(OtherGameEvents::UiSelectArmoryItem, Listener::Of(&OnArmoryItem));
        character = Spawn();
    }
    void TearDown() override {
        // The functions and vectors outlive the fixture, so each listener is taken off again,
        // named by the same event and function it was registered with.
        EventSystem::UnRegisterEventListener(GameEvent::PlayerHealthUpdated, Listener::Of(&OnHealthUpdated));
        EventSystem::UnRegisterEventListener(OtherGameEvents::UiSelectArmoryItem,
                                             Listener::Of(&OnArmoryItem));
        CharacterTest::TearDown();
    }
    PlayerCharacter* character = nullptr;
};

}  // namespace

TEST_F(HealthTest, DamageGoesToArmorFirst) {
    struct Case {
        int32_t health, armor, damage;
        int32_t newHealth, newArmor;
    };
    // Armor absorbs what it can and the rest reaches health. With 100/20 and 30 damage, armor
    // takes 20 and health loses 10, giving 90/0. Neither value goes below zero: 200 damage against
    // 100/50 leaves 150 for health, which stops at 0.
    const Case cases[] = {
        {100, 20, 30, 90, 0},  {100, 20, 15, 100, 5}, {30, 0, 50, 0, 0},
        {100, 50, 50, 100, 0}, {100, 50, 200, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.health << "/" << c.armor << " - " << c.damage);
        // The third case ends at zero health, so writing the fields directly gives the next case
        // its own start on the same character. No frame runs inside the loop, so time plays no
        // part in the results.
        character->health = c.health;
        character->armor = c.armor;
        updates.clear();
        character->ReceiveDamage(c.damage, "Enemy", "Bullet");
        EXPECT_EQ(character->GetHealth(), c.newHealth);
        EXPECT_EQ(character->GetArmor(), c.newArmor);
        // A hit split between armor and health still sends one event, which carries both final
        // values.
        ASSERT_EQ(updates.size(), 1u);
        EXPECT_EQ(updates[0].health, c.newHealth);
        EXPECT_EQ(updates[0].armor, c.newArmor);
        EXPECT_TRUE(updates[0].isDamage);
    }
}

TEST_F(HealthTest, HealthRegeneratesAPointASecondAfterFiveQuietSeconds) {
    character->ReceiveDamage(30, "Enemy", "Bullet");
    EXPECT_EQ(character->health, 70);
    EXPECT_TRUE(character->inCombat);
    const double hit = Engine::Time::time();
    updates.clear();

    RunSeconds(4.9);
    EXPECT_EQ(character->health, 70);
    EXPECT_TRUE(updates.empty());

    // Completes the five quiet seconds and adds ten more, enough for ten points: 70 becomes 80.
    RunSeconds(0.1 + 10.0);
    EXPECT_FALSE(character->inCombat);
    EXPECT_EQ(character->health, 80);
    // One event per whole point, about a second apart, none of them damage.
    ASSERT_EQ(updates.size(), 10u);
    // Each point arrives halfway through its second: 71 is due 5.5 s after the hit and 80 at 14.5
    // s, half a second before the run ends at 15 s.
    for (size_t i = 0; i < updates.size(); ++i) {
        EXPECT_EQ(updates[i].health, 71 + static_cast<int>(i));
        EXPECT_FALSE(updates[i].isDamage);
        EXPECT_NEAR(updates[i].time - hit, 5 + 0.5 + static_cast<double>(i), 0.05);
    }
}

TEST_F(HealthTest, AHitDuringRegenerationStopsItUntilFiveSecondsAfterTheLastHit) {
    character->ReceiveDamage(30, "Enemy", "Bullet");
    // Five seconds of waiting plus about two of regeneration. The exact gain does not matter, so
    // it is read back and used as the base for the later checks.
    RunSeconds(7);
    const int32_t regenerated = character->health;
    EXPECT_GT(regenerated, 70);

    character->ReceiveDamage(5, "Enemy", "Bullet");
    RunSeconds(3);
    character->ReceiveDamage(5, "Enemy", "Bullet");
    const int32_t afterHits = character->health;
    EXPECT_EQ(afterHits, regenerated - 10);
    // This is 4.9 s after the last hit but 7.9 s after the one before it. Had the last hit not
    // restarted the wait, health would already be rising here.
    RunSeconds(4.9);
    EXPECT_EQ(character->health, afterHits);
    RunSeconds(2);
    EXPECT_GT(character->health, afterHits);
}

TEST_F(HealthTest, RegenerationStopsAtFullHealthAndNeverRaisesTheDead) {
    // Two lost points are back by about 6.5 s, so the eight-second run ends at the maximum with
    // time to spare.
    character->ReceiveDamage(2, "Enemy", "Bullet");
    RunSeconds(8);
    EXPECT_EQ(character->health, 100);
    updates.clear();
    RunSeconds(2);
    EXPECT_TRUE(updates.empty());

    // Without the possession manager's death routine, nothing takes the dead character away.
    Engine::Object::Destroy(PossessingManager::Instance()->gameObject());
    Frames(1);
    character->ReceiveDamage(100, "Enemy", "Bullet");
    EXPECT_EQ(character->health, 0);
    // Longer than the five-second wait, so a living character would have regained points by now.
    RunSeconds(8);
    EXPECT_EQ(character->health, 0);
}

TEST_F(HealthTest, KitsComeFromTheInventory) {
    struct Case {
        const char* event;
        const char* item;
        int32_t before;
        int32_t after;
        int kitsLeft;
    };
    // A kit gives 50, up to the maximum; at the maximum it is not used.
    const Case cases[] = {
        {GameEvent::MedkitUsed, "MedKit", 40, 90, 1},      {GameEvent::MedkitUsed, "MedKit", 60, 100, 1},
        {GameEvent::MedkitUsed, "MedKit", 100, 100, 2},    {GameEvent::ArmorkitUsed, "ArmorKit", 0, 50, 1},
        {GameEvent::ArmorkitUsed, "ArmorKit", 70, 100, 1}, {GameEvent::ArmorkitUsed, "ArmorKit", 100, 100, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.event << " at " << c.before);
        // The inventory carries over from one case to the next, for example one MedKit after the
        // first case, so leftovers are removed. The two kits added next make the final count show
        // whether one was used.
        if (const int32_t held = EquipmentManager::GetItemCount(c.item))
            EquipmentManager::RemoveItem(c.item, held);
        EquipmentManager::AddItem(c.item, 2);
        // Converted to a string because comparing two character pointers would compare addresses,
        // not text.
        const bool health = std::string(c.item) == "MedKit";
        (health ? character->health : character->armor) = c.before;
        EventSystem::CallEvent(c.event);
        EXPECT_EQ(health ? character->health : character->armor, c.after);
        EXPECT_EQ(EquipmentManager::GetItemCount(c.item), c.kitsLeft);
    }
}

TEST_F(HealthTest, WithoutAKitTheArmoryOpensAtIt) {
    character->health = 40;
    EventSystem::CallEvent(GameEvent::MedkitUsed);
    EventSystem::CallEvent(GameEvent::ArmorkitUsed);
    EXPECT_EQ(character->health, 40);
    // One menu opening and one button click for each of the two refused kits. The armory items
    // must also arrive in the order in which the kits were asked for.
    EXPECT_EQ(Count(GameEvent::ShowMenu), 2);
    EXPECT_EQ(Count(GameEvent::MenuButtonClicked), 2);
    EXPECT_EQ(armoryItems, (std::vector<std::string>{"MedKit", "ArmorKit"}));
}

TEST_F(HealthTest, DeathIsAnnouncedOnce) {
    int killed = 0;
    character->OnKilled().Connect([&killed](Keltra::Units::IUnit*) { ++killed; });
    // Armor is given to show that Kill does not stop at it: both values end at zero.
    character->armor = 50;
    character->Kill("Other", "Other");
    EXPECT_EQ(character->health, 0);
    EXPECT_EQ(character->armor, 0);
    EXPECT_EQ(killed, 1);
    EXPECT_EQ(Count(GameEvent::PlayerDied), 1);
    // An assertion rather than an expectation, since calling back() on an empty vector is
    // undefined.
    ASSERT_FALSE(updates.empty());
    EXPECT_EQ(updates.back().health, 0);
    EXPECT_TRUE(updates.back().isDamage);

    // The dead take no more damage and die no second time.
    updates.clear();
    // No frame has run since the first death, so the dead character object still exists and can be
    // called again.
    character->Kill("Other", "Other");
    character->ReceiveDamage(10, "Enemy", "Bullet");
    EXPECT_EQ(killed, 1);
    EXPECT_EQ(Count(GameEvent::PlayerDied), 1);
    EXPECT_TRUE(updates.empty());
}

TEST_F(HealthTest, DamageToZeroKillsThePlayer) {
    character->ReceiveDamage(150, "Enemy", "Bullet");
    EXPECT_EQ(Count(GameEvent::PlayerDied), 1);
    // The possession manager's death routine takes the character away and asks for a new one.
    const Engine::Handle<PlayerCharacter> dead(character);
    // The handle turns false once the object is destroyed, which the raw pointer cannot show, so
    // the character is not touched after this.
    RunSeconds(1);
    EXPECT_FALSE(dead);
    EXPECT_FALSE(Player::IsCharacterSet());
    EXPECT_EQ(Count(GameEvent::RespawnPlayer), 1);
}

TEST_F(HealthTest, ThePlayerIsAUnitThatAimingNeverPicks) {
    EXPECT_EQ(character->GetUnitType(), "Human.Player");
    EXPECT_FALSE(character->IsTargetable());
    EXPECT_EQ(character->GetShootingTarget(), character->transform());
    try {
        character->GetHealthBarOffset();
        // Reached only when the call above throws nothing.
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), PlayerCharacter::kHealthBarOffsetError);
    }
}

TEST_F(HealthTest, TheConsoleReadsTheRegisteredCharacter) {
    using Keltra::Commands::CommandConsole;
    character->ReceiveDamage(25, "Enemy", "Bullet");
    std::string text;
    ASSERT_TRUE(CommandConsole::ReadValue("player.health", text));
    EXPECT_EQ(text, "75");
    ASSERT_TRUE(CommandConsole::ReadValue("player.armor", text));
    EXPECT_EQ(text, "0");

    Engine::Object::Destroy(character->gameObject());
    Frames(1);
    // The read still succeeds after the character is gone. The variable stays registered and its
    // text changes to a placeholder, so the value cannot come from a stored copy of the old
    // health.
    ASSERT_TRUE(CommandConsole::ReadValue("player.health", text));
    EXPECT_EQ(text, "(none)");
}
