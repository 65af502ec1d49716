#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/data/Reflect.h"

namespace Keltra::Weapons {

class Weapon;

// The weapon records by key. A record is read once, the first time its key is asked for (the asset
// catalogue's "Weapon" entries, or content/weapons/KEY.json before the catalogue is up), checked, and then
// shared for the rest of the process, run-time state and all. Main thread only.
class WeaponRecords {
public:
    // Null, with an error logged, when the key is unknown or the record does not pass the checks.
    static std::shared_ptr<Weapon> Get(const std::string& key);
    // A record read from its data; problems says what is wrong with it (empty when it passed).
    static std::shared_ptr<Weapon> FromJson(const Engine::Json& data, std::vector<std::string>& problems);
    // Places a record under a key, replacing any (tests build their own records).
    static void Add(const std::string& key, std::shared_ptr<Weapon> weapon);

    // The checks of one record: a name, "Fists" at cost 0, a fire rate in [0.1, 10000], and for the shooting
    // types a model carrying WeaponOnCharacter and a bullet carrying a bullet component.
    static std::vector<std::string> Validate(const Weapon& weapon);
    // Records of one list must have different names.
    static std::vector<std::string> ValidateNames(const std::vector<const Weapon*>& weapons);

    // What a template's root object carries, learnt from its data without making a copy.
    struct BulletInfo {
        bool hasBullet = false;
        bool instant = false;
    };
    static BulletInfo InspectBullet(const std::string& templateKey);
    static bool HasWeaponOnCharacter(const std::string& templateKey);

    static void ResetForTesting();
};

}  // namespace Keltra::Weapons
