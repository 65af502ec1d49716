#pragma once
#include <string>
#include <vector>

namespace Keltra::Weapons {

class Weapon;

// Console commands of the weapon records (development builds): "weapon.spawn NAME" puts the record in the
// player character's hand (reading its ammunition the first time, as the roster's load does), and
// "weapon.shoot|reload|addammo|info NAME" work on the record by name. The roster's: values "weapon.current",
// "weapon.available", "weapon.ammo", "weapon.index"; "weapon.unlock|grant NAME", "weapon.ungrant NAME|all",
// "weapons.disable|enable", and "item.purchased TYPE NAME AMOUNT" (as a shop raises it after payment).
class WeaponCommands {
public:
    static void Register();
    // "NAME spawned=yes|no magazine=M reserve=R item=I fired=F pool=IDLE/TOTAL".
    static std::string Info(const Weapon& weapon);

private:
    static void OnSpawn(const std::vector<std::string>& args);
    static void OnShoot(const std::vector<std::string>& args);
    static void OnReload(const std::vector<std::string>& args);
    static void OnAddAmmo(const std::vector<std::string>& args);
    static void OnInfo(const std::vector<std::string>& args);
    static void OnItemPurchased(const std::vector<std::string>& args);
};

}  // namespace Keltra::Weapons
