/*
 * Turns console input into calls on weapon records and on the player's roster. A record command
 * resolves its first argument through Named, which prefers the roster's shared record and falls
 * back to the record store, then acts on that record and logs the outcome. Roster commands pass
 * through ForName to WeaponManager's static functions. Between commands the code remembers which
 * records had their ammunition read and which record was spawned outside the roster, so that the
 * next spawn can take that one out of the hand.
 */
#include "combat/weapons/WeaponCommands.h"

#include <charconv>
#include <memory>
#include <unordered_set>

#include "combat/weapons/Weapon.h"
#include "combat/weapons/WeaponManager.h"
#include "combat/weapons/WeaponRecords.h"
#include "engine/core/StaticResets.h"
#include "framework/contracts/Player.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"
#include "gameflow/equipment/EquipmentManager.h"
#include "gameflow/player/PlayerCharacter.h"

namespace Keltra::Weapons {

namespace {

// Built on the first call, so it does not depend on the order in which source files initialise
// their statics.
const Logs::Log& log() {
    static const Logs::Log instance("WeaponCommands");
    return instance;
}

struct State {
    // Records whose ammunition the commands have read once.
    std::unordered_set<std::string> loaded;
    // The record put in the hand without being in the roster; null after a spawn that went through
    // the roster. WeaponManager does not know of it, so despawning it is up to OnSpawn.
    std::shared_ptr<Weapon> spawned;
};
State& TheState() {
    static State state;
    return state;
}
// Drops the shared reference and forgets which records were read, so the next command on a record
// outside the roster runs Init and LoadAmmo again.
void ResetState() {
    TheState() = State{};
}
TOLVARAN_STATIC_RESET(&ResetState);

// The record named by the command's first argument, its ammunition read on first use.
std::shared_ptr<Weapon> Named(const std::vector<std::string>& args, const char* usage) {
    // Each null result has already been logged here, so callers just return.
    if (args.empty()) {
        log().Warning(std::string("usage: ") + usage, "weapon");
        return nullptr;
    }
    // The roster's records are loaded already; their ammunition is the roster's business.
    if (std::shared_ptr<Weapon> listed = WeaponManager::GetWeapon(args[0])) return listed;
    std::shared_ptr<Weapon> weapon = WeaponRecords::Get(args[0]);
    if (!weapon) {
        log().Warning("no weapon " + args[0], "weapon");
        return nullptr;
    }
    // insert reports true only for a name not seen before. Running LoadAmmo on every command would
    // rebuild the counts from the item and give back the rounds just fired.
    if (TheState().loaded.insert(args[0]).second) {
        weapon->Init();
        weapon->LoadAmmo();
    }
    return weapon;
}

// The whole text must be a number: "12" gives 12, "12x" stops at the x and fails, and a value too
// large for 32 bits fails through ec. A minus sign is accepted, so "-3" succeeds and the range is
// left to the caller. On failure count may still have been written.
bool ParseCount(const std::string& text, int32_t& count) {
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), count);
    return parsed.ec == std::errc() && parsed.ptr == text.data() + text.size();
}

void ForName(const std::vector<std::string>& args, void (*action)(const std::string&)) {
    if (args.empty()) {
        log().Warning("usage: NAME", "weapon");
        return;
    }
    // Only a warning: the action still runs, and the roster functions passed in here ignore a name
    // they do not know.
    if (!WeaponManager::WeaponExists(args[0]))
        log().Warning("no weapon " + args[0] + " in the roster", "weapon");
    action(args[0]);
}

}  // namespace

// Raises the event instead of calling the roster, so the purchase takes the same path as a real
// one. "item.purchased Ammo NAME 30" adds 30 rounds; for "Weapon" the amount must be given, but
// WeaponManager's handler does not read it.
void WeaponCommands::OnItemPurchased(const std::vector<std::string>& args) {
    int32_t amount = 0;
    if (args.size() < 3 || !ParseCount(args[2], amount)) {
        log().Warning("usage: item.purchased TYPE NAME AMOUNT", "item.purchased");
        return;
    }
    // What a shop raises once it has been paid.
    Events::EventSystem::CallEvent(GameEvent::ItemPurchased, ItemPurchasedArgs(args[0], args[1], amount));
}

// The body is empty when TOLVARAN_RELEASE is defined, so callers need no condition of their own.
// Values are registered as functions that read WeaponManager when they run, not as copies taken
// here.
void WeaponCommands::Register() {
#ifndef TOLVARAN_RELEASE
    using Commands::CommandConsole;
    CommandConsole::RegisterCommand("weapon.spawn", &OnSpawn, "weapon.spawn NAME");
    CommandConsole::RegisterCommand("weapon.shoot", &OnShoot, "weapon.shoot NAME");
    CommandConsole::RegisterCommand("weapon.reload", &OnReload, "weapon.reload NAME");
    CommandConsole::RegisterCommand("weapon.addammo", &OnAddAmmo, "weapon.addammo NAME COUNT");
    CommandConsole::RegisterCommand("weapon.info", &OnInfo, "weapon.info NAME");
    CommandConsole::RegisterCommand(
        "weapon.unlock",
        [](const std::vector<std::string>& args) { ForName(args, &WeaponManager::UnlockWeapon); },
        "weapon.unlock NAME");
    // Each grant of a known name adds an entry, so two grants need two "weapon.ungrant NAME"
    // calls, or one with "all".
    CommandConsole::RegisterCommand(
        "weapon.grant",
        [](const std::vector<std::string>& args) { ForName(args, &WeaponManager::UnlockWeaponTemporary); },
        "weapon.grant NAME");
    CommandConsole::RegisterCommand(
        "weapon.ungrant",
        [](const std::vector<std::string>& args) {
            // "all" is caught before the roster lookup; a call without arguments falls through to
            // ForName, which prints the usage.
            if (!args.empty() && args[0] == "all")
                WeaponManager::RemoveAllTemporaryWeapons();
            else
                ForName(args, &WeaponManager::RemoveTemporaryWeapon);
        },
        "weapon.ungrant NAME|all");
    CommandConsole::RegisterCommand(
        "weapons.disable", [](const std::vector<std::string>&) { WeaponManager::DisableWeapons(); },
        "weapons.disable");
    CommandConsole::RegisterCommand(
        "weapons.enable", [](const std::vector<std::string>&) { WeaponManager::EnableWeapons(); },
        "weapons.enable");
    CommandConsole::RegisterCommand("item.purchased", &OnItemPurchased, "item.purchased TYPE NAME AMOUNT");
    CommandConsole::RegisterValue("weapon.current", [] {
        std::shared_ptr<Weapon> current = WeaponManager::GetCurrentWeapon();
        return current ? current->name : std::string("none");
    });
    // A weapon both owned and granted is listed twice, because availableWeapons holds one entry
    // for each.
    CommandConsole::RegisterValue("weapon.available", [] {
        std::string text;
        for (const std::string& name : WeaponManager::availableWeapons)
            text += (text.empty() ? "" : ",") + name;
        return text;
    });
    CommandConsole::RegisterValue("weapon.ammo", [] {
        std::shared_ptr<Weapon> current = WeaponManager::GetCurrentWeapon();
        return current
                   ? std::to_string(current->ammoInMagazine) + "/" + std::to_string(current->allAvailableAmmo)
                   : std::string("none");
    });
    CommandConsole::RegisterValue("weapon.index",
                                  [] { return std::to_string(WeaponManager::currentSelectedWeaponIndex); });
#endif
}

// The item count comes from the inventory, not from the weapon, so the sum can be checked:
// magazine 10, reserve 40 and fired 2 belong to item 52. Without a pool the last part reads 0/0.
std::string WeaponCommands::Info(const Weapon& weapon) {
    const auto* pool = weapon.bulletPool.get();
    return weapon.name + " spawned=" + (weapon.IsSpawned() ? "yes" : "no") +
           " magazine=" + std::to_string(weapon.ammoInMagazine) +
           " reserve=" + std::to_string(weapon.allAvailableAmmo) +
           " item=" + std::to_string(Equipment::EquipmentManager::GetItemCount(weapon.ammoName)) +
           " fired=" + std::to_string(weapon.firedSinceCharge) +
           " pool=" + std::to_string(pool ? pool->CountInactive() : 0) + "/" +
           std::to_string(pool ? pool->CountAll() : 0);
}

void WeaponCommands::OnSpawn(const std::vector<std::string>& args) {
    std::shared_ptr<Weapon> weapon = Named(args, "weapon.spawn NAME");
    if (!weapon) return;
    PlayerCharacter* character = Player::currentCharacter.Get();
    Engine::Transform* holder = character ? character->weaponHolder.Get() : nullptr;
    // Checked before anything is despawned, so a refused command leaves the hand as it was.
    if (!holder) {
        log().Warning("no player character to hold " + weapon->name, "weapon.spawn");
        return;
    }
    State& state = TheState();
    // The earlier extra model goes first in both branches, even when the same name is spawned
    // again.
    if (state.spawned) state.spawned->Despawn();
    state.spawned.reset();
    if (WeaponManager::WeaponExists(args[0])) {
        // Beside the roster it selects, so the two never fight over the hand.
        WeaponManager::SetSelectedWeapon(weapon);
    } else {
        // Only the model goes: the roster keeps its selection, so "weapon.current" still names
        // that weapon.
        if (std::shared_ptr<Weapon> current = WeaponManager::GetCurrentWeapon()) current->Despawn();
        weapon->Spawn(holder);
        state.spawned = weapon;
    }
    // Neither branch returns a result, so the model itself is asked. SetSelectedWeapon, for one,
    // does nothing while weapons are disabled.
    log().Info(weapon->name + (weapon->IsSpawned() ? " spawned" : " not spawned"), "weapon.spawn");
}

void WeaponCommands::OnShoot(const std::vector<std::string>& args) {
    if (std::shared_ptr<Weapon> weapon = Named(args, "weapon.shoot NAME"))
        log().Info(weapon->name + (weapon->Shoot() ? " fired" : " refused"), "weapon.shoot");
}

void WeaponCommands::OnReload(const std::vector<std::string>& args) {
    if (std::shared_ptr<Weapon> weapon = Named(args, "weapon.reload NAME")) {
        weapon->Reload();
        log().Info(weapon->name + " reloaded", "weapon.reload");
    }
}

void WeaponCommands::OnAddAmmo(const std::vector<std::string>& args) {
    int32_t count = 0;
    // Refused before Named runs, so a bad count loads no record. The lower bound matters because
    // this calls the weapon directly and passes by the positive-amount check in
    // WeaponManager::AddAmmo.
    if (args.size() < 2 || !ParseCount(args[1], count) || count < 1) {
        log().Warning("usage: weapon.addammo NAME COUNT (at least 1)", "weapon.addammo");
        return;
    }
    if (std::shared_ptr<Weapon> weapon = Named(args, "weapon.addammo NAME COUNT")) {
        weapon->AddAmmo(count);
        log().Info(weapon->name + " ammunition added", "weapon.addammo");
    }
}

void WeaponCommands::OnInfo(const std::vector<std::string>& args) {
    if (std::shared_ptr<Weapon> weapon = Named(args, "weapon.info NAME"))
        log().Info(Info(*weapon), "weapon.info");
}

}  // namespace Keltra::Weapons
