/*
 * Keeps the roster of selectable weapons and moves the selected one in and out of the character's
 * hand. Awake loads the authored records, lists those that are free or owned and registers the
 * event handlers; the character later passes its holder to Init, which selects the first entry.
 * Cycling, purchases and the drop to fists all end in SetSelectedWeapon, which despawns the old
 * model, spawns the new one and raises WeaponChanged. Lists, selection and the disabled flag are
 * static, so they outlast the component that filled them.
 */
#include "combat/weapons/WeaponManager.h"

#include <algorithm>
#include <cmath>

#include "combat/weapons/Weapon.h"
#include "combat/weapons/WeaponRecords.h"
#include "engine/core/GameObject.h"
#include "engine/core/StaticResets.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/storage/Preferences.h"
#include "framework/currencies/CurrencyManager.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/events/OtherGameEvents.h"
#include "gameflow/equipment/EquipmentManager.h"
#include "gameflow/player/PlayerCombatLink.h"
#include "vehicles/pedestrians/WeaponPositionLookup.h"

namespace Keltra::Weapons {

using Equipment::EquipmentManager;
using Events::ArgsAs;
using Events::EventArgs;
using Events::EventSystem;
using Events::Listener;

TOLVARAN_COMPONENT(WeaponManager, "WeaponManager");

const Logs::Log WeaponManager::log("WeaponManager");
Engine::Handle<WeaponManager> WeaponManager::instance;
// Keyed by the name inside the record, not by the asset key it was loaded with, so names must be
// unique across the roster.
std::unordered_map<std::string, std::shared_ptr<Weapon>> WeaponManager::namedAllWeapons;
// May hold a name twice: one entry for the owned weapon and one for each grant.
std::vector<std::string> WeaponManager::availableWeapons;
std::vector<std::string> WeaponManager::currentTemporaryWeapons;
Engine::Handle<Engine::Transform> WeaponManager::weaponHolder;
std::shared_ptr<Weapon> WeaponManager::currentSelectedWeapon;
// Position in availableWeapons that cycling starts from. Selecting by name does not move it, and
// it can lie past the end after entries were removed, so NextWeapon and PreviousWeapon check the
// range.
int32_t WeaponManager::currentSelectedWeaponIndex = 0;
bool WeaponManager::weaponsDisabled = false;

namespace {

// Removes the last occurrence, so a temporary grant appended after an owned entry takes its own place away.
bool RemoveOne(std::vector<std::string>& list, const std::string& name) {
    // A reverse iterator's base() is one place further on, hence the std::next before it. Removing
    // A from [A, B, A] finds the last A, erases index 2 and leaves [A, B].
    auto it = std::find(list.rbegin(), list.rend(), name);
    if (it == list.rend()) return false;
    list.erase(std::next(it).base());
    return true;
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

void WeaponManager::ResetForTesting() {
    // Despawned while still reachable: WeaponRecords may share the record, so letting go of the
    // pointer alone would leave its model and pool in place.
    if (currentSelectedWeapon) currentSelectedWeapon->Despawn();
    instance.Reset();
    namedAllWeapons.clear();
    availableWeapons.clear();
    currentTemporaryWeapons.clear();
    weaponHolder.Reset();
    currentSelectedWeapon.reset();
    currentSelectedWeaponIndex = 0;
    weaponsDisabled = false;
}
TOLVARAN_STATIC_RESET(&WeaponManager::ResetForTesting);

// Safe to repeat on each load, since the hooks are simply assigned the same functions again.
void WeaponManager::LinkPlayer() {
    PlayerCombatLink::initWeapons = &WeaponManager::Init;
    PlayerCombatLink::selectFists = &WeaponManager::SetSelectedFists;
    // Walkers hide from shots near them: they learn where a shot came from through the vehicles' lookup.
    Pedestrians::WeaponPositionLookup::Set([](const Events::EventArgs<>* payload, Engine::Vector3& position) {
        const auto* fired = ArgsAs<EventArgs<Weapon*>>(payload);
        // False leaves position untouched. A payload of another type or a weapon without a model
        // has no place to report.
        if (!fired || !fired->value || !fired->value->spawnedWeapon) return false;
        position = fired->value->GetPosition();
        return true;
    });
}

// The first live component wins. A second one destroys its own object and skips Load, so the lists
// in use are not rebuilt.
void WeaponManager::Awake() {
    if (instance && instance.Get() != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    Load();
}

void WeaponManager::OnDestroy() {
    // The comparison keeps a duplicate that Awake destroyed from clearing the handle of the live
    // component.
    if (instance.Get() == this) instance.Reset();
}

// Rebuilds the lists from the authored keys and the inventory. The current selection and
// weaponsDisabled are left as they are.
void WeaponManager::Load() {
    namedAllWeapons.clear();
    availableWeapons.clear();
    currentTemporaryWeapons.clear();
    for (const Engine::AssetRef& key : allWeapons) {
        std::shared_ptr<Weapon> weapon = WeaponRecords::Get(key.key);
        if (!weapon) continue;
        // An authoring error, but the rest of the list still loads and the listeners still register.
        if (namedAllWeapons.count(weapon->name)) {
            log.Error("Two weapons are named '" + weapon->name + "': '" + key.key + "' is skipped", "Load");
            continue;
        }
        // Must come before UnlockWeapon, which finds the record through this map and does nothing
        // for a name it lacks.
        namedAllWeapons[weapon->name] = weapon;
        weapon->Init();
        // A free weapon gets its inventory item and default ammunition on the first load and is
        // merely listed on later ones; a priced weapon is listed only if its item is there.
        // Entries are appended in authored order, which becomes the cycling order.
        if (weapon->cost == 0)
            UnlockWeapon(weapon->name);
        else if (EquipmentManager::HasItem(kWeaponItemPrefix + weapon->name))
            availableWeapons.push_back(weapon->name);
        // After the unlock, so the counts include any default ammunition just added to the item.
        weapon->LoadAmmo();
    }
    allWeapons.clear();
    RegisterListeners();
    LinkPlayer();
}

void WeaponManager::RegisterListeners() {
    // Static handlers reach only static state: they stay for the process, and registering again is refused.
    EventSystem::RegisterEventListener(GameEvent::NextWeaponPressed, Listener::Of(&OnNextWeaponPressed));
    EventSystem::RegisterEventListener(GameEvent::PreviousWeaponPressed,
                                       Listener::Of(&OnPreviousWeaponPressed));
    EventSystem::RegisterEventListener(GameEvent::ItemPurchased, Listener::Of(&OnItemPurchased));
    EventSystem::RegisterEventListener(GameEvent::AddAmmo, Listener::Of(&OnAddAmmo));
    EventSystem::RegisterEventListener(GameEvent::AddAmmoMag, Listener::Of(&OnAddAmmoMag));
    EventSystem::RegisterEventListener(GameEvent::BuyAmmoButtonPressed,
                                       Listener::Of(&OnBuyAmmoButtonPressed));
    EventSystem::RegisterEventListener(OtherGameEvents::MissionStarted, Listener::Of(&OnMissionStarted));
}

void WeaponManager::Init(Engine::Transform* weaponHolderRef) {
    // Stored before the selection, because SetSelectedWeapon spawns a model only when there is a
    // holder.
    weaponHolder = weaponHolderRef;
    currentSelectedWeaponIndex = 0;
    if (!availableWeapons.empty()) SetSelectedWeapon(GetWeapon(availableWeapons[0]));
}

void WeaponManager::SetSelectedWeapon(const std::shared_ptr<Weapon>& weapon) {
    // A null weapon changes nothing, so an unknown name given to the string overload keeps the
    // present selection.
    if (weaponsDisabled || !weapon) return;
    // A model that went with its holder is cleaned up here too: despawning leaves nothing behind.
    if (currentSelectedWeapon) currentSelectedWeapon->Despawn();
    currentSelectedWeapon = weapon;
    // Without a holder the selection still changes and the event is still raised; only the model
    // is missing.
    if (Engine::Transform* holder = weaponHolder.Get()) weapon->Spawn(holder);
    // Fists are not remembered, so a drop to fists keeps the name of the last other weapon.
    if (weapon->name != kFists) SetLastSelectedWeaponName(weapon->name);
    EventSystem::CallEvent(GameEvent::WeaponChanged, EventArgs<Weapon*>(weapon.get()));
}

void WeaponManager::SetSelectedWeapon(const std::string& weaponName) {
    SetSelectedWeapon(GetWeapon(weaponName));
}

void WeaponManager::SetSelectedFists() {
    SetSelectedWeapon(GetWeapon(kFists));
    // Set by hand because SetSelectedWeapon leaves the index alone; 0 relies on fists being first
    // in the authored list.
    currentSelectedWeaponIndex = 0;
}

bool WeaponManager::WeaponExists(const std::string& weaponName) {
    return namedAllWeapons.count(weaponName) > 0;
}

std::shared_ptr<Weapon> WeaponManager::GetWeapon(const std::string& weaponName) {
    auto it = namedAllWeapons.find(weaponName);
    return it == namedAllWeapons.end() ? nullptr : it->second;
}

bool WeaponManager::IsWeaponAvailable(const std::string& weaponName) {
    return Contains(availableWeapons, weaponName);
}

// Ownership as the inventory records it. A temporary grant makes IsWeaponAvailable true but does
// not change this.
bool WeaponManager::IsWeaponUnlocked(const std::string& weaponName) {
    return EquipmentManager::HasItem(kWeaponItemPrefix + weaponName);
}

void WeaponManager::UnlockWeapon(const std::string& weaponName) {
    std::shared_ptr<Weapon> weapon = GetWeapon(weaponName);
    if (!weapon) return;
    // Default ammunition comes with the item, so unlocking an owned weapon again adds no rounds.
    if (!EquipmentManager::HasItem(kWeaponItemPrefix + weaponName)) {
        EquipmentManager::AddItem(kWeaponItemPrefix + weaponName, 1);
        AddAmmo(weaponName, weapon->defaultAmmo);
        weapon->LoadAmmo();
    }
    // Also reached for a weapon that is already owned, which is how Load lists free weapons once
    // their item exists.
    if (!IsWeaponAvailable(weaponName)) availableWeapons.push_back(weaponName);
}

void WeaponManager::UnlockWeaponTemporary(const std::string& weaponName) {
    std::shared_ptr<Weapon> weapon = GetWeapon(weaponName);
    if (!weapon) return;
    // Appended without a duplicate check, so each grant has its own entry to take away later. No
    // inventory item is added, so the next Load forgets the grant.
    availableWeapons.push_back(weaponName);
    currentTemporaryWeapons.push_back(weaponName);
    // Tops up only a reserve below one magazine: with capacity 30, a reserve of 10 gets 30 more
    // rounds and a reserve of 30 gets none. The reload then fills an empty magazine so the weapon
    // can be used at once.
    if (weapon->allAvailableAmmo < weapon->magazineCapacity) {
        weapon->AddAmmo(weapon->magazineCapacity);
        if (weapon->ammoInMagazine == 0) weapon->Reload();
    }
}

void WeaponManager::RemoveTemporaryWeapon(const std::string& weaponName) {
    // An owned weapon that was never granted stays listed, and the hand does not change.
    if (!Contains(currentTemporaryWeapons, weaponName)) return;
    RemoveOne(availableWeapons, weaponName);
    RemoveOne(currentTemporaryWeapons, weaponName);
    // Drops to fists whichever weapon was held, which also brings the index back to 0 after the
    // list got shorter.
    SetSelectedFists();
}

void WeaponManager::RemoveAllTemporaryWeapons() {
    // A copy, because the loop erases from the list it would otherwise be walking.
    const std::vector<std::string> granted = currentTemporaryWeapons;
    for (const std::string& name : granted) {
        RemoveOne(availableWeapons, name);
        RemoveOne(currentTemporaryWeapons, name);
    }
    SetSelectedFists();
}

void WeaponManager::AddAmmo(const std::string& weaponName, int32_t ammoAmount) {
    if (ammoAmount <= 0) return;
    if (std::shared_ptr<Weapon> weapon = GetWeapon(weaponName)) weapon->AddAmmo(ammoAmount);
}

void WeaponManager::AddAmmoToCurrent(int32_t amount) {
    // A negative amount would take rounds out of the saved item behind the weapon's back.
    if (currentSelectedWeapon && amount > 0) currentSelectedWeapon->AddAmmo(amount);
}

// Removes only this weapon's model; the selection and weaponsDisabled stay as they are, and
// EnableWeapon likewise only spawns.
void WeaponManager::DisableWeapon(const std::shared_ptr<Weapon>& weapon) {
    if (weapon) weapon->Despawn();
}

void WeaponManager::EnableWeapon(const std::shared_ptr<Weapon>& weapon) {
    if (Engine::Transform* holder = weaponHolder.Get(); weapon && holder) weapon->Spawn(holder);
}

void WeaponManager::DisableWeapons() {
    // Has to precede the flag, since SetSelectedWeapon ignores every call while weapons are
    // disabled.
    SetSelectedFists();
    weaponsDisabled = true;
    EventSystem::CallEvent(GameEvent::WeaponsDisabled);
}

// Lifts the block but selects nothing, so the hand stays as it is until the next selection.
void WeaponManager::EnableWeapons() {
    weaponsDisabled = false;
    EventSystem::CallEvent(GameEvent::WeaponsEnabled);
}

// The index must lie inside availableWeapons; it is not checked here, and both callers wrap it
// first.
void WeaponManager::SelectAt(int32_t index) {
    currentSelectedWeaponIndex = index;
    SetSelectedWeapon(GetWeapon(availableWeapons[index]));
}

void WeaponManager::NextWeapon() {
    if (weaponsDisabled || availableWeapons.empty()) return;
    int32_t index = currentSelectedWeaponIndex + 1;
    // With three weapons, 2 goes to 3 and wraps to 0. An index left too high by removed entries
    // lands on 0 as well.
    if (index >= static_cast<int32_t>(availableWeapons.size())) index = 0;
    SelectAt(index);
}

void WeaponManager::PreviousWeapon() {
    if (weaponsDisabled || availableWeapons.empty()) return;
    int32_t index = currentSelectedWeaponIndex - 1;
    // With three weapons, 0 goes to -1 and wraps to 2; a leftover 5 goes to 4, is past the end and
    // also becomes 2.
    if (index < 0 || index >= static_cast<int32_t>(availableWeapons.size()))
        index = static_cast<int32_t>(availableWeapons.size()) - 1;
    SelectAt(index);
}

void WeaponManager::SetLastSelectedWeaponName(const std::string& lastSelectedWeaponName) {
    Engine::Preferences::SetString(kLastSelectedWeaponKey, lastSelectedWeaponName);
}

std::string WeaponManager::GetLastSelectedWeaponName() {
    return Engine::Preferences::GetString(kLastSelectedWeaponKey, "");
}

// Rounded up to whole money: 2.5 per round and a capacity of 7 make 17.5, so the price is 18.
int32_t WeaponManager::MagazinePrice(const Weapon& weapon) {
    return static_cast<int32_t>(
        std::ceil(weapon.ammoCostPerBullet * static_cast<float>(weapon.magazineCapacity)));
}

void WeaponManager::BuyAmmo() {
    if (!currentSelectedWeapon) return;
    using Currencies::CurrencyManager;
    const int32_t price = MagazinePrice(*currentSelectedWeapon);
    // The ledger's remove alone would lower a short balance to 0 and still report success.
    if (CurrencyManager::HasEnoughCurrency("Money", price) && CurrencyManager::RemoveCurrency("Money", price))
        AddAmmoToCurrent(currentSelectedWeapon->magazineCapacity);
}

void WeaponManager::OnNextWeaponPressed() {
    NextWeapon();
}

void WeaponManager::OnPreviousWeaponPressed() {
    PreviousWeapon();
}

void WeaponManager::BoughtWeapon(const std::string& weaponName) {
    std::shared_ptr<Weapon> weapon = GetWeapon(weaponName);
    if (!weapon) return;
    // Buying a weapon already owned turns into one magazine for it, and the selection stays. This
    // must be tested before UnlockWeapon, which adds the item.
    if (EquipmentManager::HasItem(kWeaponItemPrefix + weaponName)) {
        AddAmmo(weaponName, weapon->magazineCapacity);
        return;
    }
    UnlockWeapon(weaponName);
    weapon->LoadAmmo();
    SetSelectedWeapon(weapon);
}

void WeaponManager::BoughtTemporaryWeapon(const std::string& weaponName) {
    std::shared_ptr<Weapon> weapon = GetWeapon(weaponName);
    if (!weapon) return;
    // Tests the list instead of the inventory, so an owned or already granted weapon gets a
    // magazine and not a second grant.
    if (IsWeaponAvailable(weaponName)) {
        AddAmmo(weaponName, weapon->magazineCapacity);
        return;
    }
    UnlockWeaponTemporary(weaponName);
    SetSelectedWeapon(weapon);
}

// Types other than these three are ignored, as is a payload of another class. Only "Ammo" uses the
// amount.
void WeaponManager::OnItemPurchased(const Events::EventArgs<>* args) {
    const auto* purchase = ArgsAs<ItemPurchasedArgs>(args);
    if (!purchase) return;
    if (purchase->type == "Weapon")
        BoughtWeapon(purchase->name);
    else if (purchase->type == "TemporaryWeapon")
        BoughtTemporaryWeapon(purchase->name);
    else if (purchase->type == "Ammo")
        AddAmmo(purchase->name, purchase->amount);
}

void WeaponManager::OnAddAmmo(const Events::EventArgs<>* args) {
    if (const auto* amount = ArgsAs<EventArgs<int>>(args)) AddAmmoToCurrent(amount->value);
}

void WeaponManager::OnAddAmmoMag(const Events::EventArgs<>* args) {
    const auto* magazines = ArgsAs<EventArgs<int>>(args);
    // A capacity of 30 and a value of 2 add 60 rounds. Zero or a negative product is dropped by
    // AddAmmoToCurrent.
    if (magazines && currentSelectedWeapon)
        AddAmmoToCurrent(currentSelectedWeapon->magazineCapacity * magazines->value);
}

void WeaponManager::OnBuyAmmoButtonPressed() {
    BuyAmmo();
}

void WeaponManager::OnMissionStarted() {
    // A granted name stands in both lists; once its first visit has filled the magazine, the
    // second one skips it.
    for (const std::vector<std::string>* list : {&availableWeapons, &currentTemporaryWeapons})
        for (const std::string& name : *list)
            if (std::shared_ptr<Weapon> weapon = GetWeapon(name); weapon && weapon->ammoInMagazine == 0)
                weapon->Reload();
}

}  // namespace Keltra::Weapons
