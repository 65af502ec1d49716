/*
 * Tests a single weapon record apart from the roster: its firing gate, its ammunition, its bullet
 * pool and the parts it holds while spawned. Ammunition lives in three places, the magazine, the
 * reserve and an inventory item, and LoadAmmo splits the item into the first two. A shot takes
 * from the magazine alone, while a reload moves rounds from the reserve and charges the item for
 * those fired. Spawn creates the model and the pool, so prefab keys and the fire rate must be set
 * before it. Time for the gate comes from the fixture's clock, which moves only when a test adds
 * to it, apart from the frames that are run.
 */
#include "combat/weapons/Weapon.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "combat/weapons/InstantRaycastBullet.h"
#include "combat/weapons/WeaponRecords.h"
#include "engine/core/GameObject.h"
#include "gameflow/equipment/EquipmentManager.h"
#include "tests/combat/weapons/WeaponFixture.h"

namespace {

using Keltra::Equipment::EquipmentManager;
using Keltra::Weapons::Weapon;
using WeaponTest::RecordingUnit;

class WeaponRecordTest : public WeaponTest::WeaponTest {};

// At 600 rounds a minute the gap is 60 / 600 = 0.1 s, and a shot exactly 0.1 s after the last is
// still refused. The steps fire, refuse, fire, refuse and fire, so three rounds leave the magazine
// and 30 becomes 27.
TEST_F(WeaponRecordTest, TheGateIsStrictOnTheRealTimeClockAndAnEmptyMagazineRefuses) {
    auto rifle = Record("Rifle");  // 600 rounds per minute: 0.1 s apart
    // The item has to be in the inventory before LoadAmmo, which fills the magazine from it.
    EquipmentManager::AddItem(rifle->ammoName, 30);
    rifle->LoadAmmo();
    rifle->Spawn(holder);
    ASSERT_TRUE(rifle->IsSpawned());
    struct Step {
        double after;
        bool fires;
    };
    const Step steps[] = {{0.0, true}, {0.1, false}, {0.1000001, true}, {0.05, false}, {0.2, true}};
    // Moves on only when a shot is fired, because the gate measures from the last successful shot
    // and a refused one must not restart the wait.
    double last = now;
    for (const Step& step : steps) {
        now = last + step.after;
        EXPECT_EQ(rifle->Shoot(), step.fires) << "after " << step.after;
        if (step.fires) last = now;
    }
    EXPECT_EQ(rifle->ammoInMagazine, 27);

    // Ten seconds are added so that the rate gate is open and the empty magazine is the one thing
    // left to refuse the shot.
    rifle->ammoInMagazine = 0;
    now += 10.0;
    EXPECT_FALSE(rifle->IsReadyToShoot());
    EXPECT_FALSE(rifle->Shoot());
}

// Magazine, reserve and the inventory item after each sequence; the item is what a restart rebuilds from.
TEST_F(WeaponRecordTest, AmmunitionSequencesKeepTheInventoryItemTrue) {
    // The item count at load goes into the inventory before LoadAmmo, and the added rounds go
    // through AddAmmo after it. The rebuilt pair is what the magazine and reserve hold once the
    // record has been loaded again from the item.
    struct Case {
        const char* what;
        int32_t itemAtLoad;
        int32_t added;
        int shots;
        bool reload;
        int32_t magazine, reserve, item;
        int32_t rebuiltMagazine, rebuiltReserve;
    };
    // With 45 rounds the magazine takes 30 and the reserve 15. Five shots leave 25 and 15 but the
    // item stays at 45, so loading again gives 30 and 15. A reload after those shots moves 5 from
    // the reserve, giving 30 and 10, and charges the item down to 40, so the five rounds no longer
    // come back.
    const Case cases[] = {
        {"25 at load", 25, 0, 0, false, 25, 0, 25, 25, 0},
        {"45 at load", 45, 0, 0, false, 30, 15, 45, 30, 15},
        {"5 shots come back at a restart", 45, 0, 5, false, 25, 15, 45, 30, 15},
        {"5 shots and a reload", 45, 0, 5, true, 30, 10, 40, 30, 10},
        {"30 added to nothing and reloaded", 0, 30, 0, true, 30, 0, 30, 30, 0},
    };
    for (const Case& c : cases) {
        auto rifle = Record("Rifle");
        // The inventory is shared by the cases, so what the previous one left is removed before
        // this one adds its own.
        EquipmentManager::RemoveItem(rifle->ammoName, EquipmentManager::GetItemCount(rifle->ammoName));
        if (c.itemAtLoad > 0) EquipmentManager::AddItem(rifle->ammoName, c.itemAtLoad);
        rifle->LoadAmmo();
        if (c.added > 0) rifle->AddAmmo(c.added);
        rifle->Spawn(holder);
        for (int i = 0; i < c.shots; ++i) {
            now += 1.0;
            ASSERT_TRUE(rifle->Shoot()) << c.what;
        }
        if (c.reload) rifle->Reload();
        EXPECT_EQ(rifle->ammoInMagazine, c.magazine) << c.what;
        EXPECT_EQ(rifle->allAvailableAmmo, c.reserve) << c.what;
        EXPECT_EQ(EquipmentManager::GetItemCount(rifle->ammoName), c.item) << c.what;
        // Plays a restart: the record is reset and its ammunition rebuilt from the inventory item
        // alone.
        rifle->Despawn();
        rifle->Init();
        rifle->LoadAmmo();
        EXPECT_EQ(rifle->ammoInMagazine, c.rebuiltMagazine) << c.what;
        EXPECT_EQ(rifle->allAvailableAmmo, c.rebuiltReserve) << c.what;
    }
}

// Forty rounds become 30 in the magazine and 10 in reserve. Two shots leave 28, and the second
// reload moves 2 across and charges the item, so the saved count must be 38 and not 40.
TEST_F(WeaponRecordTest, TheSavedLineHoldsTheChargedItem) {
    auto rifle = Record("Rifle");
    rifle->AddAmmo(40);
    rifle->Reload();
    rifle->Spawn(holder);
    now += 1.0;
    ASSERT_TRUE(rifle->Shoot());
    now += 1.0;
    ASSERT_TRUE(rifle->Shoot());
    rifle->Reload();
    // Saving is deferred, so the pending write is forced out before the file is read back.
    EquipmentManager::FlushPendingSave();
    std::ifstream in(dir.path() / "KeltraFiles" / EquipmentManager::saveFileName);
    std::stringstream text;
    text << in.rdbuf();
    // The name and the count are joined by the control character 0x1f. The literal is split
    // because a hex escape takes every hex digit after it, and the 3 and 8 would otherwise become
    // part of the escape.
    EXPECT_NE(text.str().find("Ammo_Rifle\x1f"
                              "38"),
              std::string::npos)
        << text.str();
}

// The limit is inclusive: with a capacity of 10, a reserve of 20 counts as low and 21 does not.
TEST_F(WeaponRecordTest, LowAmmunitionIsAtMostTwoMagazines) {
    Weapon weapon;
    weapon.magazineCapacity = 10;
    weapon.allAvailableAmmo = 20;
    EXPECT_TRUE(weapon.IsAmmoLow());
    weapon.allAvailableAmmo = 21;
    EXPECT_FALSE(weapon.IsAmmoLow());
}

// No ammunition is given, so there is nothing to load. The visible round is switched on by hand
// first, which makes it certain that Reload is what hides it again to match the empty magazine.
TEST_F(WeaponRecordTest, AReloadWithAnEmptyReserveOnlyRefreshesTheLoadedRound) {
    auto launcher = Record("Launcher");
    launcher->Spawn(holder);
    ASSERT_TRUE(launcher->readyBulletObject);
    launcher->readyBulletObject->SetActive(true);
    launcher->Reload();
    EXPECT_EQ(launcher->ammoInMagazine, 0);
    EXPECT_FALSE(launcher->readyBulletObject->activeSelf());
}

// For the rocket the capacity follows the rounds per second: 300 a minute is 5 and gives 5, 90 is
// 1.5 and gives 1, and 30 is a half but still gives 1. The rifle bullet gets 1 even at ten rounds
// a second.
TEST_F(WeaponRecordTest, ThePoolIsSizedFromTheRateAndReservedNotFilled) {
    struct Case {
        const char* bullet;
        float rate;
        int capacity;
    };
    const Case cases[] = {
        {"Weapons/RifleBullet", 600, 1},
        {"Weapons/LauncherRocket", 90, 1},
        {"Weapons/LauncherRocket", 300, 5},
        {"Weapons/LauncherRocket", 30, 1},
    };
    for (const Case& c : cases) {
        auto weapon = Record("Rifle");
        weapon->bulletPrefab.key = c.bullet;
        weapon->fireRate = c.rate;
        weapon->Spawn(holder);
        ASSERT_TRUE(weapon->bulletPool) << c.bullet;
        EXPECT_EQ(weapon->bulletPool->defaultCapacity(), c.capacity) << c.bullet << " at " << c.rate;
        // Capacity is only room set aside; a bullet object is first made when a shot needs one.
        EXPECT_EQ(weapon->bulletPool->CountAll(), 0) << "nothing is made in advance";
        weapon->Despawn();
    }
}

// No frame runs inside the loop, so each bullet must be back in the pool by the time Shoot
// returns. That is why a hundred shots end with one object made and that same one inactive.
TEST_F(WeaponRecordTest, AWarmPoolMakesNothingPerShot) {
    auto rifle = Record("Rifle");
    rifle->AddAmmo(200);
    rifle->Reload();
    rifle->Spawn(holder);
    for (int i = 0; i < 100; ++i) {
        now += 1.0;
        // A magazine cannot cover a hundred shots, so it is refilled from the reserve on the way;
        // the 200 rounds added above are more than enough.
        if (rifle->NeedsReload()) rifle->Reload();
        ASSERT_TRUE(rifle->Shoot());
    }
    EXPECT_EQ(rifle->bulletPool->CountAll(), 1);
    EXPECT_EQ(rifle->bulletPool->CountInactive(), 1);
}

// Spawn has to be all or nothing. Each case uses an existing prefab in the wrong role, so it loads
// but lacks what is needed, and every part picked up before the failure must be let go again.
TEST_F(WeaponRecordTest, SpawnFailuresLeaveTheWeaponDespawned) {
    struct Case {
        const char* what;
        const char* model;
        const char* bullet;
    };
    const Case cases[] = {
        {"a model without its parts", "Weapons/RifleBullet", "Weapons/RifleBullet"},
        {"a bullet without a bullet component", "Weapons/RifleModel", "Weapons/RifleModel"},
    };
    for (const Case& c : cases) {
        auto weapon = Record("Rifle");
        weapon->prefab.key = c.model;
        weapon->bulletPrefab.key = c.bullet;
        // Loaded on purpose, so that the refused shot at the end comes from the failed spawn and
        // not from an empty magazine.
        weapon->AddAmmo(30);
        weapon->Reload();
        weapon->Spawn(holder);
        EXPECT_FALSE(weapon->IsSpawned()) << c.what;
        EXPECT_FALSE(weapon->spawnedWeapon) << c.what;
        EXPECT_FALSE(weapon->bulletSpawn) << c.what;
        EXPECT_FALSE(weapon->muzzleFlash) << c.what;
        EXPECT_FALSE(weapon->bulletPool) << c.what;
        now += 1.0;
        EXPECT_FALSE(weapon->Shoot()) << c.what;
    }
}

// The record must stop showing its parts as soon as Despawn returns, with no frame in between. The
// model is watched through a separate handle and is given a frame to be destroyed.
TEST_F(WeaponRecordTest, ADespawnedWeaponsPartsReadAsNoneAtOnce) {
    auto pistol = Record("Pistol");
    pistol->Spawn(holder);
    Engine::Handle<Engine::GameObject> model = pistol->spawnedWeapon;
    ASSERT_TRUE(model);
    EXPECT_EQ(model->transform()->parent(), holder);
    pistol->Despawn();
    EXPECT_FALSE(pistol->spawnedWeapon);
    EXPECT_FALSE(pistol->bulletSpawn);
    EXPECT_FALSE(pistol->leftHandIKTarget);
    EXPECT_FALSE(pistol->muzzleFlash);
    EXPECT_FALSE(pistol->IsSpawned());
    Frames(1);
    EXPECT_FALSE(model) << "the model is destroyed";
}

// Destroying the holder takes the model along without a Despawn, so the record has to notice by
// itself that it is no longer spawned, refuse to shoot, and accept a new holder afterwards.
TEST_F(WeaponRecordTest, AModelThatWentWithItsHolderIsReplacedCleanly) {
    auto pistol = Record("Pistol");
    pistol->AddAmmo(12);
    pistol->Reload();
    pistol->Spawn(holder);
    now += 1.0;
    ASSERT_TRUE(pistol->Shoot());
    Engine::Object::Destroy(holder->gameObject());
    Frames(1);
    EXPECT_FALSE(pistol->IsSpawned());
    now += 1.0;
    EXPECT_FALSE(pistol->Shoot());
    Engine::Transform* second = Engine::GameObject::Create("SecondHolder")->transform();
    pistol->Spawn(second);
    EXPECT_TRUE(pistol->IsSpawned());
    // The shot under the first holder had made a bullet, so a count of 0 shows that the second
    // spawn began with a new pool.
    EXPECT_EQ(pistol->bulletPool->CountAll(), 0);
    now += 1.0;
    EXPECT_TRUE(pistol->Shoot());
}

TEST_F(WeaponRecordTest, TheShotRaisesWeaponFiredAndTheFlashSwitchesItselfOff) {
    auto pistol = Record("Pistol");
    pistol->AddAmmo(12);
    pistol->Reload();
    pistol->Spawn(holder);
    int fired = 0;
    Weapon* payload = nullptr;
    // A listener that counts calls and keeps the weapon it was sent. If the arguments are of
    // another type the cast gives null and the payload stays null, which the later comparison
    // would show.
    struct Catch {
        int* count;
        Weapon** weapon;
        void On(const Keltra::Events::EventArgs<>* args) {
            ++*count;
            if (auto* a = Keltra::Events::ArgsAs<Keltra::Events::EventArgs<Weapon*>>(args))
                *weapon = a->value;
        }
    } catcher{&fired, &payload};
    Keltra::Events::EventSystem::RegisterEventListener(GameEvent::WeaponFired,
                                                       Keltra::Events::Listener::Of(&catcher, &Catch::On));
    ASSERT_TRUE(pistol->Shoot());
    // The catcher and the values it points to are locals, so it must be unregistered before the
    // test returns.
    Keltra::Events::EventSystem::UnRegisterEventListener(GameEvent::WeaponFired,
                                                         Keltra::Events::Listener::Of(&catcher, &Catch::On));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(payload, pistol.get());
    // The flash is on as soon as Shoot returns and goes off as frames pass; nothing in the test
    // switches it off.
    EXPECT_TRUE(pistol->muzzleFlash->activeSelf());
    Frames(10);
    EXPECT_FALSE(pistol->muzzleFlash->activeSelf());
    EXPECT_NEAR((pistol->GetPosition() - holder->position()).magnitude(), 0.0f, 1e-4f);
}

TEST_F(WeaponRecordTest, TheContentRecordsPassTheirChecks) {
    std::vector<const Weapon*> all;
    // Holds shared ownership of the records, so the raw pointers handed to ValidateNames stay
    // valid for the whole test.
    std::vector<std::shared_ptr<Weapon>> keep;
    for (const char* name : {"Fists", "Pistol", "Rifle", "Shotgun", "Launcher"}) {
        auto weapon = Keltra::Weapons::WeaponRecords::Get(name);
        ASSERT_TRUE(weapon) << name;
        EXPECT_EQ(weapon->name, name);
        EXPECT_EQ(weapon, Keltra::Weapons::WeaponRecords::Get(name)) << "one shared record per key";
        EXPECT_EQ(weapon->reloadSoundName, "reload");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(weapon->inGameIcon.rfind("hud/icon_", 0), 0u) << name;
        keep.push_back(weapon);
        all.push_back(weapon.get());
    }
    EXPECT_TRUE(Keltra::Weapons::WeaponRecords::ValidateNames(all).empty());
    EXPECT_EQ(keep[0]->cost, 0);
    EXPECT_FALSE(keep[0]->CanShoot());
    EXPECT_TRUE(keep[1]->CanShoot());
    // A key that climbs out of the weapon folder gives no record, just as a missing one would.
    EXPECT_FALSE(Keltra::Weapons::WeaponRecords::Get("../scenes/Setup"));
}

// Each JSON text names what should be refused, and FromJson reports it by adding to the problem
// list. The bounds of the fire rate are tried just outside, at 0 and at 10001.
TEST_F(WeaponRecordTest, RecordChecksRejectWhatCannotWork) {
    struct Case {
        const char* what;
        const char* json;
    };
    const Case cases[] = {
        {"a paid fists", R"({"name": "Fists", "type": "Fists", "cost": 10, "fireRate": 60})"},
        {"a fire rate of 0", R"({"name": "Gun", "type": "Melee", "fireRate": 0})"},
        {"a fire rate above 10000", R"({"name": "Gun", "type": "Melee", "fireRate": 10001})"},
        {"a gun without a model",
         R"({"name": "Gun", "type": "OneHand", "bulletPrefab": "Weapons/RifleBullet"})"},
        {"a gun whose bullet is no bullet",
         R"({"name": "Gun", "type": "TwoHand", "prefab": "Weapons/RifleModel", "bulletPrefab": "Weapons/RifleModel"})"},
        {"an unknown type", R"({"name": "Gun", "type": "Sling"})"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        Keltra::Weapons::WeaponRecords::FromJson(Engine::Json::parse(c.json), problems);
        EXPECT_FALSE(problems.empty()) << c.what;
    }
    // Two records with the same name give one problem for the pair, not one for each.
    Weapon a, b;
    a.name = b.name = "Rifle";
    EXPECT_EQ(Keltra::Weapons::WeaponRecords::ValidateNames({&a, &b}).size(), 1u);
}

}  // namespace
