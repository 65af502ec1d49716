/*
 * Runs the static weapon roster against a real inventory, currency store and event system. A test
 * may prepare records or owned items, then calls Roster to load the weapons, then
 * WeaponManager::Init with a holder to make the first selection. That order matters because the
 * load reads what is already owned. Selections, purchases and pickups then go in as direct calls
 * or events, and results are read from the static state and the list of raised event names, which
 * grows until a test clears it.
 */
#include "combat/weapons/WeaponManager.h"

#include <gtest/gtest.h>

#include <string_view>

#include "engine/data/Template.h"
#include "framework/currencies/CurrencyManager.h"
#include "framework/events/OtherGameEvents.h"
#include "tests/combat/weapons/WeaponFixture.h"
#include "world/pickups/AmmoCollectable.h"

namespace {

using Keltra::Currencies::CurrencyManager;
using Keltra::Equipment::EquipmentManager;
using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Weapons::Weapon;
using Keltra::Weapons::WeaponManager;
using Keltra::Weapons::WeaponRecords;

class RosterTest : public WeaponTest::WeaponTest {
protected:
    void SetUp() override {
        WeaponTest::SetUp();
        CurrencyManager::Init();
        CurrencyManager::RegisterCurrency("Money", 3000);
        // Added last, so the currency setup is not in the list. The name arrives as a view and is
        // copied into a string, since the view may not live past the call.
        observer =
            EventSystem::AddRaiseObserver([this](std::string_view name) { raised.emplace_back(name); });
    }
    void TearDown() override {
        // The callback points into this fixture and must not outlive it.
        EventSystem::RemoveRaiseObserver(observer);
        WeaponTest::TearDown();
    }
    static WeaponManager* Roster(std::vector<std::string> keys = {"Fists", "Pistol", "Rifle"}) {
        Engine::Json list = Engine::Json::array();
        for (const std::string& key : keys) list.push_back(key);
        Engine::Json j = {{"name", "WeaponManager"},
                          {"components", {{{"type", "WeaponManager"}, {"allWeapons", list}}}}};
        // Creating the component is what loads the list, so records and owned items have to be in
        // place before. The results live in static state, which is why the tests drop the returned
        // pointer.
        return Engine::Instantiate(*Engine::Template::FromJson(j))->GetComponent<WeaponManager>();
    }
    // A record of its own under `key`, with a magazine of `capacity` at `perRound` Money a round.
    static void Carbine(const std::string& key, int32_t capacity, float perRound, int32_t cost = 0) {
        // The default cost of 0 makes the weapon free, so the load unlocks it. Call this before
        // the Roster that names the key.
        std::vector<std::string> problems;
        auto weapon = WeaponRecords::FromJson({{"name", key},
                                               {"type", "TwoHand"},
                                               {"prefab", "Weapons/RifleModel"},
                                               {"bulletPrefab", "Weapons/RifleBullet"},
                                               {"fireRate", 600},
                                               {"damage", 10},
                                               {"magazineCapacity", capacity},
                                               {"defaultAmmo", capacity},
                                               {"cost", cost},
                                               {"ammoCostPerBullet", perRound}},
                                              problems);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(problems.empty());
        WeaponRecords::Add(key, weapon);
    }
    static std::string Current() {
        auto w = WeaponManager::GetCurrentWeapon();
        return w ? w->name : "none";
    }
    int Count(std::string_view name) const {
        int n = 0;
        for (const auto& r : raised) n += r == name;
        return n;
    }
    static int32_t Money() {
        int32_t amount = 0;
        CurrencyManager::GetCurrencyAmount("Money", amount);
        return amount;
    }
    static std::vector<std::string> List(std::initializer_list<const char*> names) {
        return std::vector<std::string>(names.begin(), names.end());
    }

    int observer = 0;
    std::vector<std::string> raised;
};

TEST_F(RosterTest, TheLoadUnlocksFreeWeaponsAndListsOwnedOnes) {
    // The rifle is not free, so it is listed only because it is already owned; fists and pistol
    // are unlocked by the load itself.
    EquipmentManager::AddItem("Weapon.Rifle", 1);
    Roster();
    EXPECT_EQ(WeaponManager::availableWeapons, List({"Fists", "Pistol", "Rifle"}));
    EXPECT_EQ(EquipmentManager::GetItemCount("Weapon.Fists"), 1);
    EXPECT_EQ(EquipmentManager::GetItemCount("Weapon.Pistol"), 1);
    // The inventory counts loaded and spare rounds together: 12 in the magazine and 24 in reserve
    // make 36.
    EXPECT_EQ(EquipmentManager::GetItemCount("Ammo_Pistol"), 36);
    EXPECT_FALSE(EquipmentManager::HasItem("Ammo_Fists"));
    EXPECT_EQ(WeaponManager::GetWeapon("Pistol")->ammoInMagazine, 12);
    EXPECT_EQ(WeaponManager::GetWeapon("Pistol")->allAvailableAmmo, 24);

    raised.clear();
    WeaponManager::Init(holder);
    EXPECT_EQ(Current(), "Fists");
    EXPECT_EQ(Count("WeaponChanged"), 1);
}

TEST_F(RosterTest, ADuplicateNameIsSkippedAndTheRestStillLoadsAndListens) {
    Carbine("PistolCopy", 12, 2);
    // Renaming after the record was added gives two keys with one name, which is the clash the
    // load must notice.
    WeaponRecords::Get("PistolCopy")->name = "Pistol";
    Roster({"Fists", "Pistol", "PistolCopy", "Rifle", "Shotgun"});
    EXPECT_EQ(WeaponManager::availableWeapons, List({"Fists", "Pistol"}));
    EXPECT_TRUE(WeaponManager::WeaponExists("Shotgun")) << "the load goes on past the duplicate";
    EXPECT_NE(WeaponManager::GetWeapon("Pistol"), WeaponRecords::Get("PistolCopy"));
    WeaponManager::Init(holder);
    // Sent as an event, because a direct call would work without the listeners and prove nothing
    // about them.
    EventSystem::CallEvent(GameEvent::NextWeaponPressed);
    EXPECT_EQ(Current(), "Pistol") << "the listeners are registered";
}

TEST_F(RosterTest, CyclingWrapsBothWaysAndFistsAreNeverStored) {
    EquipmentManager::AddItem("Weapon.Rifle", 1);
    Roster();
    WeaponManager::Init(holder);
    struct Step {
        bool next;
        const char* selected;
        int32_t index;
    };
    // Starting from index 0 of three weapons, two steps forward reach 2 and the third wraps to 0;
    // one step back then wraps to 2.
    const Step steps[] = {{true, "Pistol", 1},
                          {true, "Rifle", 2},
                          {true, "Fists", 0},
                          {false, "Rifle", 2},
                          {false, "Pistol", 1}};
    for (const Step& s : steps) {
        s.next ? WeaponManager::NextWeapon() : WeaponManager::PreviousWeapon();
        EXPECT_EQ(Current(), s.selected);
        EXPECT_EQ(WeaponManager::currentSelectedWeaponIndex, s.index);
    }
    EXPECT_EQ(WeaponManager::GetLastSelectedWeaponName(), "Pistol");
    WeaponManager::SetSelectedFists();
    EXPECT_EQ(WeaponManager::GetLastSelectedWeaponName(), "Pistol") << "fists never overwrite it";
    // SetSelectedFists has put the index back to 0. Choosing by name changes the weapon but not
    // the index, so the index alone does not tell which weapon is selected.
    WeaponManager::SetSelectedWeapon(std::string("Rifle"));
    EXPECT_EQ(WeaponManager::currentSelectedWeaponIndex, 0) << "a direct selection leaves the index";
}

TEST_F(RosterTest, AMagazineCostsItsPriceOnlyWhenTheMoneyIsThere) {
    Carbine("Carbine", 30, 2);
    Roster({"Fists", "Carbine"});
    WeaponManager::Init(holder);
    WeaponManager::NextWeapon();
    ASSERT_EQ(Current(), "Carbine");
    EXPECT_EQ(WeaponManager::MagazinePrice(*WeaponManager::GetCurrentWeapon()), 60);
    // Leaves 59, one short of 30 rounds at 2 each. The refused purchase must change nothing and
    // raise nothing.
    CurrencyManager::RemoveCurrency("Money", Money() - 59);
    const int32_t reserve = WeaponManager::GetCurrentWeapon()->allAvailableAmmo;
    raised.clear();
    EventSystem::CallEvent(GameEvent::BuyAmmoButtonPressed);
    EXPECT_EQ(Money(), 59);
    EXPECT_EQ(WeaponManager::GetCurrentWeapon()->allAvailableAmmo, reserve);
    EXPECT_EQ(Count("CurrencyUpdated"), 0);
    EXPECT_EQ(Count("AmmoUpdated"), 0);
    // One more makes exactly 60, which must be enough: the money drops to 0 and 30 rounds go into
    // the reserve.
    CurrencyManager::AddCurrency("Money", 1);
    EventSystem::CallEvent(GameEvent::BuyAmmoButtonPressed);
    EXPECT_EQ(Money(), 0);
    EXPECT_EQ(WeaponManager::GetCurrentWeapon()->allAvailableAmmo, reserve + 30);

    Carbine("Odd", 7, 2.5f);
    EXPECT_EQ(WeaponManager::MagazinePrice(*WeaponRecords::Get("Odd")), 18) << "ceiling of 17.5";
}

TEST_F(RosterTest, GrantsListTwiceAndRemovalTakesOneEach) {
    Roster();
    WeaponManager::Init(holder);
    // The pistol is already owned, yet a grant adds its own entry, and the second rifle grant adds
    // another. The list can therefore hold duplicates.
    WeaponManager::UnlockWeaponTemporary("Pistol");
    WeaponManager::UnlockWeaponTemporary("Rifle");
    WeaponManager::UnlockWeaponTemporary("Rifle");
    EXPECT_EQ(WeaponManager::availableWeapons, List({"Fists", "Pistol", "Pistol", "Rifle", "Rifle"}));
    WeaponManager::RemoveTemporaryWeapon("Rifle");
    EXPECT_EQ(WeaponManager::availableWeapons, List({"Fists", "Pistol", "Pistol", "Rifle"}));
    WeaponManager::NextWeapon();
    // One pistol and one rifle grant are left. Each takes out a single entry, so the owned pistol
    // stays. The selection returns to fists at index 0, which is valid in the shortened list.
    WeaponManager::RemoveAllTemporaryWeapons();
    EXPECT_EQ(WeaponManager::availableWeapons, List({"Fists", "Pistol"}));
    EXPECT_TRUE(WeaponManager::currentTemporaryWeapons.empty());
    EXPECT_EQ(Current(), "Fists");
    EXPECT_EQ(WeaponManager::currentSelectedWeaponIndex, 0);
}

TEST_F(RosterTest, WhileDisabledNothingChangesTheSelectionButAPurchaseStillUnlocks) {
    Roster();
    WeaponManager::Init(holder);
    WeaponManager::NextWeapon();
    WeaponManager::DisableWeapons();
    EXPECT_EQ(Current(), "Fists");
    EXPECT_EQ(Count("WeaponsDisabled"), 1);
    EventSystem::CallEvent(GameEvent::NextWeaponPressed);
    // Cycling and the Init below are ignored while disabled, but the purchase must still go
    // through, or the player would pay for nothing.
    EventSystem::CallEvent(GameEvent::ItemPurchased, ItemPurchasedArgs("Weapon", "Rifle", 1));
    WeaponManager::Init(holder);
    EXPECT_EQ(Current(), "Fists");
    EXPECT_TRUE(WeaponManager::IsWeaponUnlocked("Rifle"));
    EXPECT_TRUE(WeaponManager::IsWeaponAvailable("Rifle"));
    WeaponManager::EnableWeapons();
    EXPECT_EQ(Count("WeaponsEnabled"), 1);
    EXPECT_EQ(Current(), "Fists") << "the selection stays until the player picks another";
    // Disabling selected fists and left the index at 0, so one step lands on the pistol. From the
    // earlier index of 1 it would have been the rifle, now unlocked.
    WeaponManager::NextWeapon();
    EXPECT_EQ(Current(), "Pistol");
}

TEST_F(RosterTest, PurchasesUnlockOrAddAMagazine) {
    Roster();
    WeaponManager::Init(holder);
    WeaponManager::NextWeapon();
    // The purchase selects the rifle by name, which leaves the index alone. Its 60 rounds split
    // into a magazine of 30 and a reserve of 30.
    EventSystem::CallEvent(GameEvent::ItemPurchased, ItemPurchasedArgs("Weapon", "Rifle", 1));
    EXPECT_EQ(Current(), "Rifle");
    EXPECT_EQ(WeaponManager::currentSelectedWeaponIndex, 1) << "the index stays at the pistol";
    EXPECT_EQ(EquipmentManager::GetItemCount("Ammo_Rifle"), 60);
    EXPECT_EQ(WeaponManager::GetWeapon("Rifle")->ammoInMagazine, 30);
    EventSystem::CallEvent(GameEvent::ItemPurchased, ItemPurchasedArgs("Weapon", "Rifle", 1));
    EXPECT_EQ(WeaponManager::GetWeapon("Rifle")->allAvailableAmmo, 60) << "an owned one gets a magazine";
    // For "Ammo" the number counts rounds, not magazines: 24 + 5 = 29.
    EventSystem::CallEvent(GameEvent::ItemPurchased, ItemPurchasedArgs("Ammo", "Pistol", 5));
    EXPECT_EQ(WeaponManager::GetWeapon("Pistol")->allAvailableAmmo, 29);
    EventSystem::CallEvent(GameEvent::ItemPurchased, ItemPurchasedArgs("Weapon", "Bazooka", 1));
    EXPECT_EQ(Current(), "Rifle") << "an unknown weapon is ignored";
}

TEST_F(RosterTest, AGrantFillsAnEmptyWeaponAndMissionsReloadEmptyMagazines) {
    Roster({"Fists", "Pistol", "Shotgun"});
    WeaponManager::Init(holder);
    std::shared_ptr<Weapon> shotgun = WeaponManager::GetWeapon("Shotgun");
    EventSystem::CallEvent(GameEvent::ItemPurchased, ItemPurchasedArgs("TemporaryWeapon", "Shotgun", 1));
    EXPECT_EQ(Current(), "Shotgun");
    EXPECT_EQ(shotgun->ammoInMagazine, 6);
    EXPECT_EQ(shotgun->allAvailableAmmo, 0);
    EXPECT_EQ(WeaponManager::currentTemporaryWeapons, List({"Shotgun"}));

    std::shared_ptr<Weapon> pistol = WeaponManager::GetWeapon("Pistol");
    // These pointers share the manager's own records, so it sees the writes. The shotgun has no
    // reserve and needs the 6 rounds to reload from, while the pistol still has 24. The pistol is
    // not selected, so the reload must reach beyond the current weapon.
    pistol->ammoInMagazine = 0;
    shotgun->ammoInMagazine = 0;
    shotgun->AddAmmo(6);
    EventSystem::CallEvent(OtherGameEvents::MissionStarted);
    EXPECT_EQ(pistol->ammoInMagazine, 12);
    EXPECT_EQ(shotgun->ammoInMagazine, 6);
}

TEST_F(RosterTest, WhatHasNothingToWorkOnDoesNothing) {
    // With no weapons there is no current weapon for the calls below. They must not spend money,
    // though 3000 is there.
    Roster({});
    WeaponManager::Init(holder);
    WeaponManager::NextWeapon();
    WeaponManager::PreviousWeapon();
    WeaponManager::SetSelectedWeapon(std::string("Nothing"));
    EventSystem::CallEvent(GameEvent::BuyAmmoButtonPressed);
    EventSystem::CallEvent(GameEvent::AddAmmoMag, EventArgs<int>(2));
    EventSystem::CallEvent(GameEvent::AddAmmo, EventArgs<int>(5));
    EXPECT_EQ(Current(), "none");
    EXPECT_EQ(Count("WeaponChanged"), 0);
    EXPECT_EQ(Money(), 3000);
}

TEST_F(RosterTest, AmmoPickupsAddWholeMagazinesOfTheSelection) {
    Roster();
    WeaponManager::Init(holder);
    EventSystem::CallEvent(GameEvent::AddAmmoMag, EventArgs<int>(2));
    EXPECT_EQ(EquipmentManager::GetItemCount("Ammo_Fists"), 0) << "fists hold no rounds";
    WeaponManager::NextWeapon();
    ASSERT_EQ(Current(), "Pistol");
    // The pickup takes its amount from its template: two magazines of 12 on top of the reserve of
    // 24.
    Engine::GameObject* pickup = Engine::Instantiate(*Engine::Templates::Get("AmmoPickup"));
    pickup->GetComponent<Keltra::Pickups::AmmoCollectable>()->Collect();
    EXPECT_EQ(WeaponManager::GetCurrentWeapon()->allAvailableAmmo, 24 + 24);
    EventSystem::CallEvent(GameEvent::AddAmmoMag, EventArgs<std::string>("2"));
    EXPECT_EQ(WeaponManager::GetCurrentWeapon()->allAvailableAmmo, 48) << "another payload type is ignored";
}

TEST_F(RosterTest, AModelLeftWithItsHolderIsDespawnedAtTheNextSelection) {
    Roster();
    WeaponManager::Init(holder);
    WeaponManager::NextWeapon();
    std::shared_ptr<Weapon> pistol = WeaponManager::GetCurrentWeapon();
    ASSERT_TRUE(pistol->IsSpawned());
    // Destroy takes effect in the frame run next, and the pistol's model goes with the holder it
    // hangs under. The fixture's holder must not be used after that, so a second one is made.
    Engine::Object::Destroy(holder->gameObject());
    Frames(1);
    Engine::Transform* second = Engine::GameObject::Create("Holder2")->transform();
    WeaponManager::Init(second);
    // Init has selected fists, and leaving the pistol must clear its pool and model even though
    // the model is already gone.
    EXPECT_FALSE(pistol->bulletPool);
    EXPECT_FALSE(pistol->spawnedWeapon);
    WeaponManager::NextWeapon();
    EXPECT_EQ(pistol->spawnedWeapon->transform()->parent(), second);
}

}  // namespace
