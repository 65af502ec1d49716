#pragma once
#include <string>
#include <vector>

namespace Keltra::Units {

class IUnit;

// Console commands for every kind of unit (development builds), acting on the unit of the first object so
// named:
//     unit.info NAME                                   "NAME type=... health=... armor=... targetable=yes|no"
//     unit.damage NAME AMOUNT [SOURCE] [INSTIGATOR]    SOURCE "Bullet", INSTIGATOR "Player" unless given
//     unit.heal NAME AMOUNT
//     unit.kill NAME [INSTIGATOR]                      INSTIGATOR "Player" unless given, source "Other"
// Each change prints the info line after it; an unknown name prints "NAME not found".
class UnitCommands {
public:
    static void Register();
    static std::string Describe(const std::string& name, const IUnit& unit);
    // The info line of the unit so named, or "NAME not found".
    static std::string Info(const std::string& name);

private:
    static void OnInfo(const std::vector<std::string>& args);
    static void OnDamage(const std::vector<std::string>& args);
    static void OnHeal(const std::vector<std::string>& args);
    static void OnKill(const std::vector<std::string>& args);
};

}  // namespace Keltra::Units
