#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "framework/events/EventArgs.h"
#include "framework/logs/Log.h"

namespace Keltra::Weapons {

class Weapon;

// The player's weapons: which records are selectable (free, owned as inventory item "Weapon.NAME", or granted
// for a while), the selection in the character's hand, ammunition bought with "Money", and the purchase and
// pickup events. All state is static and lives for the process; the component placed in every game scene
// brings the authored list and reloads the lists from the inventory when it is created, so temporary grants
// end with their scene. The character hands it the weapon holder on possession and drops to fists when it
// loses input (PlayerCombatLink). Main thread only.
class WeaponManager : public Engine::Behaviour {
public:
    static constexpr const char* kWeaponItemPrefix = "Weapon.";
    static constexpr const char* kLastSelectedWeaponKey = "Keltra.Weapons.WeaponManager.lastSelectedWeapon";
    static constexpr const char* kFists = "Fists";

    static const Logs::Log log;
    static Engine::Handle<WeaponManager> instance;
    static std::unordered_map<std::string, std::shared_ptr<Weapon>> namedAllWeapons;
    static std::vector<std::string> availableWeapons;
    static std::vector<std::string> currentTemporaryWeapons;
    static Engine::Handle<Engine::Transform> weaponHolder;
    static std::shared_ptr<Weapon> currentSelectedWeapon;
    static int32_t currentSelectedWeaponIndex;
    static bool weaponsDisabled;

    // Weapon record keys, fists first: the order is the cycling order.
    std::vector<Engine::AssetRef> allWeapons;

    const char* TypeName() const override { return "WeaponManager"; }
    static void Reflect(Engine::Reflector<WeaponManager>& r) {
        r.Field("allWeapons", &WeaponManager::allWeapons);
    }
    void Awake() override;
    void OnDestroy() override;

    static void Init(Engine::Transform* weaponHolderRef);
    static void SetSelectedWeapon(const std::shared_ptr<Weapon>& weapon);
    static void SetSelectedWeapon(const std::string& weaponName);
    static void SetSelectedFists();
    static bool WeaponExists(const std::string& weaponName);
    static std::shared_ptr<Weapon> GetWeapon(const std::string& weaponName);
    static std::shared_ptr<Weapon> GetCurrentWeapon() { return currentSelectedWeapon; }
    static bool IsWeaponAvailable(const std::string& weaponName);
    static bool IsWeaponUnlocked(const std::string& weaponName);
    static void UnlockWeapon(const std::string& weaponName);
    static void UnlockWeaponTemporary(const std::string& weaponName);
    static void RemoveTemporaryWeapon(const std::string& weaponName);
    static void RemoveAllTemporaryWeapons();
    static void AddAmmo(const std::string& weaponName, int32_t ammoAmount);
    static void AddAmmoToCurrent(int32_t amount);
    static void DisableWeapon(const std::shared_ptr<Weapon>& weapon);
    static void EnableWeapon(const std::shared_ptr<Weapon>& weapon);
    static void DisableWeapons();
    static void EnableWeapons();
    static void NextWeapon();
    static void PreviousWeapon();
    static void SetLastSelectedWeaponName(const std::string& lastSelectedWeaponName);
    static std::string GetLastSelectedWeaponName();
    // The price of one magazine: ceiling(ammoCostPerBullet × capacity).
    static int32_t MagazinePrice(const Weapon& weapon);
    // Buys one magazine of the selection when the money suffices.
    static void BuyAmmo();

    // The character's hooks point here, and walkers find where a shot was fired (done by every load).
    static void LinkPlayer();
    static void ResetForTesting();

private:
    void Load();
    static void RegisterListeners();
    static void OnNextWeaponPressed();
    static void OnPreviousWeaponPressed();
    static void OnItemPurchased(const Events::EventArgs<>* args);
    static void OnAddAmmo(const Events::EventArgs<>* args);
    static void OnAddAmmoMag(const Events::EventArgs<>* args);
    static void OnBuyAmmoButtonPressed();
    static void OnMissionStarted();
    static void BoughtWeapon(const std::string& weaponName);
    static void BoughtTemporaryWeapon(const std::string& weaponName);
    static void SelectAt(int32_t index);
};

}  // namespace Keltra::Weapons
