/*
 * Loads weapon records from JSON by key and hands out one shared object for each. Get looks in the
 * cache, resolves a path, parses the file, builds the record through FromJson and caches it only
 * when no problem was found. Validation reaches beyond the fields: it follows the model and bullet
 * templates and briefly creates their root components to see what they carry. Add places a ready
 * record in the cache without validating it.
 */
#include "combat/weapons/WeaponRecords.h"

#include <algorithm>
#include <fstream>
#include <unordered_map>
#include <unordered_set>

#include "combat/weapons/IBullet.h"
#include "combat/weapons/Weapon.h"
#include "combat/weapons/WeaponOnCharacter.h"
#include "engine/assets/Assets.h"
#include "engine/core/StaticResets.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Template.h"
#include "framework/logs/Log.h"

namespace Keltra::Weapons {

namespace {

const Logs::Log& log() {
    static const Logs::Log instance("WeaponRecords");
    return instance;
}

std::unordered_map<std::string, std::shared_ptr<Weapon>>& Records() {
    static std::unordered_map<std::string, std::shared_ptr<Weapon>> records;
    return records;
}

// Before the catalogue is up only plain names are read from content/weapons, so a key can never name a
// file elsewhere.
bool IsPlainName(const std::string& key) {
    // Dots and slashes fail, so "../x" is refused. The parameter is unsigned char because
    // std::isalnum is undefined for negative values.
    return !key.empty() && std::all_of(key.begin(), key.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-';
    });
}

// An empty result means there is no such record. Once the assets are initialised the locator alone
// decides, and the plain-name rule no longer applies.
std::string RecordPath(const std::string& key) {
    if (Engine::Assets::IsInitialized()) {
        Engine::ResourceLocation location;
        auto locator = Engine::Assets::ResourceLocator();
        return locator && locator->Locate(key, "Weapon", &location) ? location.path : "";
    }
    return IsPlainName(key) ? Engine::ContentPath("weapons/" + key + ".json") : "";
}

// Every component made from the root object's entries, nested templates followed; each lives only for the
// call. Components are made unattached, so nothing of them runs.
template <class Visit>
void VisitRootComponents(const std::string& key, Visit visit, int depth = 0) {
    // Limits nesting to eight templates, so one that refers back to itself ends instead of
    // recursing without end.
    auto t = depth < 8 ? Engine::Templates::Get(key) : nullptr;
    if (!t) return;
    const Engine::Json& root = t->root();
    if (auto nested = root.find("template"); nested != root.end() && nested->is_string())
        VisitRootComponents(nested->get<std::string>(), visit, depth + 1);
    auto components = root.find("components");
    if (components == root.end() || !components->is_array()) return;
    for (const Engine::Json& entry : *components) {
        auto type = entry.find("type");
        if (type == entry.end() || !type->is_string()) continue;
        const Engine::ComponentType* registered = Engine::ComponentRegistry::Find(type->get<std::string>());
        if (!registered || !registered->create) continue;
        // A newly created component with none of the entry's fields read into it, so visitors can
        // judge its type but not its authored values.
        std::unique_ptr<Engine::Component> component = registered->create();
        if (visit(*component)) return;
    }
}

}  // namespace

// Pointers already handed out keep their objects alive; a later Get for the same key builds a new
// one.
void WeaponRecords::ResetForTesting() {
    Records().clear();
}
TOLVARAN_STATIC_RESET(&WeaponRecords::ResetForTesting);

std::shared_ptr<Weapon> WeaponRecords::Get(const std::string& key) {
    auto& records = Records();
    if (auto it = records.find(key); it != records.end()) return it->second;
    const std::string path = RecordPath(key);
    if (path.empty()) {
        log().Error("No weapon record '" + key + "'", "Get");
        return nullptr;
    }
    std::ifstream in(path);
    // Parsing with exceptions off marks bad JSON as discarded, and an unopened file leaves a null
    // value that is no object, so both end in the same error below.
    Engine::Json data = in ? Engine::Json::parse(in, nullptr, false) : Engine::Json();
    if (data.is_discarded() || !data.is_object()) {
        log().Error("Weapon record '" + key + "' could not be read from " + path, "Get");
        return nullptr;
    }
    std::vector<std::string> problems;
    std::shared_ptr<Weapon> weapon = FromJson(data, problems);
    // Every problem is logged, not just the first. Nothing is cached, so the next Get reads the
    // file again.
    if (!problems.empty()) {
        for (const std::string& problem : problems)
            log().Error("Weapon record '" + key + "': " + problem, "Get");
        return nullptr;
    }
    records[key] = weapon;
    return weapon;
}

std::shared_ptr<Weapon> WeaponRecords::FromJson(const Engine::Json& data,
                                                std::vector<std::string>& problems) {
    auto weapon = std::make_shared<Weapon>();
    Engine::LoadContext context;
    Engine::ReadFields(Engine::FieldsOf<Weapon>(), weapon.get(), data, context);
    // The type is authored as text and converted here; a record without one keeps the OneHand
    // default.
    if (auto type = data.find("type"); type != data.end() && type->is_string()) {
        if (!ParseWeaponType(type->get<std::string>(), weapon->type))
            problems.push_back("unknown weapon type '" + type->get<std::string>() + "'");
    }
    // Runs after the type is set, because the model and bullet checks depend on it. The weapon is
    // returned even with problems, so callers must look at the list.
    for (std::string& problem : Validate(*weapon)) problems.push_back(std::move(problem));
    return weapon;
}

// Replaces an earlier record under the key; holders of the old pointer keep the old object.
void WeaponRecords::Add(const std::string& key, std::shared_ptr<Weapon> weapon) {
    Records()[key] = std::move(weapon);
}

std::vector<std::string> WeaponRecords::Validate(const Weapon& weapon) {
    std::vector<std::string> problems;
    if (weapon.name.empty()) problems.push_back("no name");
    if (weapon.name == "Fists" && weapon.cost != 0) problems.push_back("\"Fists\" must cost 0");
    // Written as a negated range so that NaN, which fails every comparison, is reported too. At
    // the limits the delay between shots is 600 seconds for 0.1 rounds per minute and 6
    // milliseconds for 10000.
    if (!(weapon.fireRate >= 0.1f && weapon.fireRate <= 10000.0f))
        problems.push_back("fireRate " + std::to_string(weapon.fireRate) + " is outside [0.1, 10000]");
    // Other weapon types may go without a model and a bullet.
    if (weapon.type == WeaponType::OneHand || weapon.type == WeaponType::TwoHand) {
        if (!HasWeaponOnCharacter(weapon.prefab.key))
            problems.push_back("model '" + weapon.prefab.key + "' carries no WeaponOnCharacter");
        if (!InspectBullet(weapon.bulletPrefab.key).hasBullet)
            problems.push_back("bullet '" + weapon.bulletPrefab.key + "' carries no bullet");
    }
    return problems;
}

std::vector<std::string> WeaponRecords::ValidateNames(const std::vector<const Weapon*>& weapons) {
    std::vector<std::string> problems;
    std::unordered_set<std::string> seen;
    // Null entries are skipped, and each repeat is reported: three weapons of one name give two
    // problems.
    for (const Weapon* weapon : weapons)
        if (weapon && !seen.insert(weapon->name).second)
            problems.push_back("two weapons are named '" + weapon->name + "'");
    return problems;
}

WeaponRecords::BulletInfo WeaponRecords::InspectBullet(const std::string& templateKey) {
    BulletInfo info;
    if (templateKey.empty()) return info;
    VisitRootComponents(templateKey, [&info](Engine::Component& component) {
        // Recognised by interface and not by type name, so a new bullet class needs no change
        // here.
        auto* bullet = dynamic_cast<IBullet*>(&component);
        if (!bullet) return false;
        info.hasBullet = true;
        info.instant = bullet->IsInstant();
        return true;
    });
    return info;
}

bool WeaponRecords::HasWeaponOnCharacter(const std::string& templateKey) {
    bool found = false;
    if (templateKey.empty()) return found;
    VisitRootComponents(templateKey, [&found](Engine::Component& component) {
        found = dynamic_cast<WeaponOnCharacter*>(&component) != nullptr;
        return found;
    });
    return found;
}

}  // namespace Keltra::Weapons
