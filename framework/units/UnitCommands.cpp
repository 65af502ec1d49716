/*
 * Lets a developer inspect, damage, heal or kill a unit from the console. Each handler resolves
 * its unit through Target, which also checks the argument count, then parses any amount, acts and
 * logs a fresh info line. That line comes from a second lookup by name, so a unit pointer is not
 * used after the call that may have destroyed it.
 */
#include "framework/units/UnitCommands.h"

#include <charconv>

#include "engine/core/GameObject.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"
#include "framework/units/IUnit.h"

namespace Keltra::Units {

namespace {
// Built on first use, so it does not depend on the order in which static objects are initialised.
const Logs::Log& log() {
    static const Logs::Log instance("UnitCommands");
    return instance;
}

// Null covers both a missing object and an object without a unit, so the console reports either as
// not found.
IUnit* FindUnit(const std::string& name) {
    Engine::GameObject* object = Engine::GameObject::Find(name);
    return object ? object->GetComponent<IUnit>() : nullptr;
}

// Accepts "-5" but refuses "", "+5", " 5" and "5x". For "5x" the amount has already become 5 when
// false comes back, so the result must be tested before the amount is used.
bool ParseAmount(const std::string& text, int32_t& amount) {
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, amount);
    return error == std::errc() && ptr == end;
}

// The unit named by the first argument, or null after telling why.
IUnit* Target(const std::vector<std::string>& args, std::size_t needed, const char* usage,
              const char* command) {
    // Past this check, the arguments up to the needed count can be indexed.
    if (args.size() < needed) {
        log().Warning(std::string("usage: ") + usage, command);
        return nullptr;
    }
    IUnit* unit = FindUnit(args[0]);
    if (!unit) log().Info(args[0] + " not found");
    return unit;
}

// Reads the amount argument; a malformed one is refused rather than read as 0.
bool Amount(const std::vector<std::string>& args, int32_t& amount, const char* command) {
    // Reads args[1] unchecked, so callers first need a non-null unit from Target with a needed
    // count of 2.
    if (ParseAmount(args[1], amount)) return true;
    log().Warning("'" + args[1] + "' is not a whole number", command);
    return false;
}
}  // namespace

// Where TOLVARAN_RELEASE is defined the body is empty and none of these commands is registered.
void UnitCommands::Register() {
#ifndef TOLVARAN_RELEASE
    using Commands::CommandConsole;
    CommandConsole::RegisterCommand("unit.info", &OnInfo, "unit.info NAME");
    CommandConsole::RegisterCommand("unit.damage", &OnDamage,
                                    "unit.damage NAME AMOUNT [SOURCE] [INSTIGATOR]");
    CommandConsole::RegisterCommand("unit.heal", &OnHeal, "unit.heal NAME AMOUNT");
    CommandConsole::RegisterCommand("unit.kill", &OnKill, "unit.kill NAME [INSTIGATOR]");
#endif
}

std::string UnitCommands::Describe(const std::string& name, const IUnit& unit) {
    return name + " type=" + unit.GetUnitType() + " health=" + std::to_string(unit.GetHealth()) +
           " armor=" + std::to_string(unit.GetArmor()) +
           " targetable=" + (unit.IsTargetable() ? "yes" : "no");
}

std::string UnitCommands::Info(const std::string& name) {
    IUnit* unit = FindUnit(name);
    return unit ? Describe(name, *unit) : name + " not found";
}

void UnitCommands::OnInfo(const std::vector<std::string>& args) {
    // Target's result serves only as a test here; Info finds the unit again to describe it.
    if (Target(args, 1, "unit.info NAME", "unit.info")) log().Info(Info(args[0]));
}

void UnitCommands::OnDamage(const std::vector<std::string>& args) {
    IUnit* unit = Target(args, 2, "unit.damage NAME AMOUNT [SOURCE] [INSTIGATOR]", "unit.damage");
    int32_t amount = 0;
    // The order of the two tests matters: a null unit may mean too few arguments, and the short
    // circuit then keeps Amount from reading args[1].
    if (!unit || !Amount(args, amount, "unit.damage")) return;
    // Optional words are taken by position, so an instigator can be given only after a source.
    // "unit.damage Crate 30 Explosive" uses Explosive as source and Player as instigator.
    const std::string source = args.size() > 2 ? args[2] : "Bullet";
    const std::string instigator = args.size() > 3 ? args[3] : "Player";
    unit->ReceiveDamage(amount, instigator, source);
    // The damage may have destroyed the unit at once; read it again by name.
    log().Info(Info(args[0]));
}

void UnitCommands::OnHeal(const std::vector<std::string>& args) {
    IUnit* unit = Target(args, 2, "unit.heal NAME AMOUNT", "unit.heal");
    int32_t amount = 0;
    if (!unit || !Amount(args, amount, "unit.heal")) return;
    // The amount is passed on as typed, even if negative; limits are left to the unit.
    unit->ReceiveHeal(amount, "Player", "Console");
    log().Info(Info(args[0]));
}

void UnitCommands::OnKill(const std::vector<std::string>& args) {
    IUnit* unit = Target(args, 1, "unit.kill NAME [INSTIGATOR]", "unit.kill");
    if (!unit) return;
    // Console kills carry the source "Other", which the command line cannot change.
    unit->Kill(args.size() > 1 ? args[1] : "Player", "Other");
    log().Info(Info(args[0]));
}

}  // namespace Keltra::Units
