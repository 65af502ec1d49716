/*
 * Moves cars and the player's character into the trigger zones of a repair bay and a first-aid
 * post and compares purse and health with the expected outcome. The two zones lie on opposite
 * sides of the origin, where units wait outside both until they are moved in. A visit is settled
 * in full or not at all: the missing points times the price per point are charged only if the
 * purse covers them.
 */
#include <gtest/gtest.h>

#include "engine/data/ComponentRegistry.h"
#include "tests/world/buildings/BuildingsFixture.h"
#include "world/buildings/CarRepair.h"
#include "world/buildings/CharacterHealing.h"

using BuildingsTest::FakeCar;
using Engine::Vector3;
using Keltra::Buildings::CarRepair;
using Keltra::Buildings::CharacterHealing;
using Keltra::Currencies::CurrencyManager;

TOLVARAN_COMPONENT(FakeCar, "TestParkedCar");

namespace {

// A unit's health and purse before and after a visit to a station.
struct Visit {
    const char* what;
    int32_t health;
    int32_t money;
    int32_t moneyAfter;
    int32_t healthAfter;
};

class StationsTest : public BuildingsTest::BuildingsTest {
protected:
    // A repair bay at (20, 0, 0) that counts vehicles, a first-aid post at (-20, 0, 0) that counts the
    // player; both clear of the ground.
    void SetUp() override {
        BuildingsTest::SetUp();
        auto* repairZone = Zone("RepairZone", {20, 1.5f, 0}, {6, 2, 8}, false, true);
        repair = repairZone->gameObject()->AddComponent<CarRepair>();
        repair->repairTriggerCollider = repairZone;
        // The component was added before its trigger was assigned, so Awake is called by hand once
        // the reference is in place.
        repair->Awake();
        auto* healZone = Zone("HealZone", {-20, 1.5f, 0}, {4, 2, 4}, true, false);
        healing = healZone->gameObject()->AddComponent<CharacterHealing>();
        healing->healTriggerCollider = healZone;
        healing->Awake();
    }

    CarRepair* repair = nullptr;
    CharacterHealing* healing = nullptr;
};

}  // namespace

TEST_F(StationsTest, TheRepairBayChargesThePricePerMissingPointOrNothing) {
    // The sums come from the price of 5 set below: (100 - 40) * 5 = 300. A purse of 200 is refused
    // without a partial repair, and one of exactly 300 is enough.
    const Visit cases[] = {
        {"a car at 40 of 100 pays 300", 40, 3000, 2700, 100},
        {"a whole car costs nothing and gets nothing", 100, 3000, 3000, 100},
        {"a short purse changes nothing", 40, 200, 200, 40},
        {"the exact price empties the purse", 40, 300, 0, 100},
    };
    for (const Visit& c : cases) {
        SCOPED_TRACE(c.what);
        // Taking out the whole balance first makes the purse exactly what the case asks for,
        // whatever the previous case left.
        CurrencyManager::RemoveCurrency("Money", Money());
        CurrencyManager::AddCurrency("Money", c.money);
        repair->repairCostPerDamage = 5;
        FakeCar* car = Car({0, 0, 0});
        car->health = c.health;
        // The car stands outside for a few frames, so the move that follows is a real entry into
        // the bay.
        Frames(5);
        MoveTo(car, {20, kCarHalfHeight, 0});  // driven into the bay
        Frames(5);
        EXPECT_EQ(Money(), c.moneyAfter);
        EXPECT_EQ(car->health, c.healthAfter);
        // A whole car and a short purse both leave the health as it was, and in both cases Heal
        // must not even be called.
        const bool healed = c.healthAfter != c.health;
        EXPECT_EQ(car->heals, healed ? 1 : 0);
        if (healed) {
            EXPECT_EQ(car->healInstigator, "Driver");
            EXPECT_EQ(car->healSource, "CarRepairStation");
        }
        Engine::Object::Destroy(car->gameObject());
        // The destroyed car is given time to leave the bay before the next case puts a new one
        // there.
        Frames(3);
    }
}

TEST_F(StationsTest, AVehicleThatIsNoUnitIsNotServed) {
    repair->repairCostPerDamage = 5;
    Car({0, 0, 0}, 0, false);
    // The object is found by name and moved through its transform, so the test needs no unit
    // pointer from Car.
    auto* vehicle = Engine::GameObject::Find("Car");
    Frames(5);
    vehicle->transform()->SetPosition({20, kCarHalfHeight, 0});
    Frames(5);
    EXPECT_EQ(Money(), 3000);
}

TEST_F(StationsTest, ThePriceOfAWholeRepairBeyondThePurseRangeIsRefused) {
    // 100 missing points at a price whose product passes the 32-bit range: never a wrapped, cheap price.
    repair->repairCostPerDamage = 50'000'000;
    FakeCar* car = Car({0, 0, 0});
    // All 100 points are missing, so the price is 100 * 50,000,000 = 5,000,000,000, above the
    // 2,147,483,647 a signed 32-bit number can hold.
    car->health = 0;
    Frames(5);
    MoveTo(car, {20, kCarHalfHeight, 0});
    Frames(5);
    EXPECT_EQ(Money(), 3000);
    EXPECT_EQ(car->heals, 0);
}

TEST_F(StationsTest, TheFirstAidPostHealsThePlayersCharacterForItsPrice) {
    // 30 missing points at 2 each cost 60, so a purse of 59 is refused for being one short.
    const Visit cases[] = {
        {"70 of 100 at 2 a point pays 60", 70, 3000, 2940, 100},
        {"a whole character pays nothing", 100, 3000, 3000, 100},
        {"a short purse changes nothing", 70, 59, 59, 70},
    };
    PlayerCharacter* character = Spawn({0, 0, 0});
    // With regeneration running, the health would climb during the waiting frames and change both
    // the price and the result.
    character->healthRegen = 0;
    healing->costPerHealth = 2;
    for (const Visit& c : cases) {
        SCOPED_TRACE(c.what);
        CurrencyManager::RemoveCurrency("Money", Money());
        CurrencyManager::AddCurrency("Money", c.money);
        character->health = c.health;
        MoveTo(character, {-20, 0, 0});
        Frames(5);
        EXPECT_EQ(Money(), c.moneyAfter);
        EXPECT_EQ(character->health, c.healthAfter);
        // The same character serves all cases, so it has to leave the post for the next move to
        // count as a new entry.
        MoveTo(character, {0, 0, 0});
        Frames(5);
    }
}

TEST_F(StationsTest, TheFirstAidPostIgnoresAnythingButThePlayer) {
    healing->costPerHealth = 2;
    PlayerCharacter* character = Spawn({0, 0, 0});
    character->healthRegen = 0;
    character->health = 50;
    // Car and character are both hurt and could both be healed. Only the car enters the post, so a
    // change to either would show that it was served wrongly.
    FakeCar* car = Car({0, 0, 8});
    car->health = 50;
    Frames(5);
    MoveTo(car, {-20, kCarHalfHeight, 0});
    Frames(5);
    EXPECT_EQ(Money(), 3000);
    EXPECT_EQ(character->health, 50);
    EXPECT_EQ(car->heals, 0);
}
