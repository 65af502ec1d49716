/*
 * Keeps the process-wide record of the player: the last map cell, the character, the camera and
 * the vehicle in use. Init ties the record to the event bus, so the fragment event moves the cell
 * and the EnteredVehicle and LeftVehicle events set the vehicle fields. The cell lives in two
 * places, a cached value and a preference string; the first read fills the cache and a write
 * updates both. PossessingManager also writes here directly, setting the camera and clearing the
 * character on death.
 */
#include "gameflow/game/Player.h"

#include <charconv>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/StaticResets.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/Storage.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"
#include "gameflow/game/IControllable.h"
#include "gameflow/game/IVehicle.h"
#include "gameflow/game/PossessingManager.h"

using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Events::Listener;

namespace {

const Keltra::Logs::Log playerLog("Player");

Engine::Vector2Int cachedLastLocationFragment;
bool isLastLocationCached = false;

std::string CellText(Engine::Vector2Int cell) {
    return std::to_string(cell.x) + "," + std::to_string(cell.y);
}

// Reads one whole decimal integer with blanks allowed at either end: " 12 " gives 12, while "12a"
// and an empty text fail.
bool ParseInt(std::string_view text, int& out) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // std::from_chars does not accept a leading plus sign, so it is taken off first; a minus sign
    // it reads itself.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // Both tests are needed: the error code catches overflow and text that is no number, the end
    // pointer catches trailing characters.
    return error == std::errc() && end == text.data() + text.size();
}

// "x,y" with optional blanks around each number.
bool ParseCell(const std::string& text, Engine::Vector2Int& cell) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    const std::string_view all(text);
    // The split is at the first comma, so "3, -4" gives (3, -4) and "1,2,3" fails on its second
    // part "2,3". When only y fails, x has already been written, so the cell must not be used
    // after a false result.
    return ParseInt(all.substr(0, comma), cell.x) && ParseInt(all.substr(comma + 1), cell.y);
}

void OnTrackedFragmentChanged(const Keltra::Events::EventArgs<>* args) {
    if (auto* changed = Keltra::Events::ArgsAs<TrackedGoFragChangedEventArgs>(args))
        Player::SetLastLocationFragment(changed->newFragCoordinates);
}

void OnEnteredVehicle(const Keltra::Events::EventArgs<>* args) {
    auto* entered = Keltra::Events::ArgsAs<EventArgs<Keltra::Vehicles::IVehicle*>>(args);
    // Without the expected payload neither field is touched, which keeps the flag and the vehicle
    // in step.
    if (!entered) return;
    Player::isInVehicle = true;
    Player::currentVehicle = entered->value;
}

void OnLeftVehicle() {
    Player::isInVehicle = false;
    Player::currentVehicle = nullptr;
}

// Where the player is: the object that has the input (the character on foot, else the vehicle).
std::string PositionText() {
    // The cast crosses from the controllable interface to the component that owns the transform;
    // when nothing is possessed it gives null.
    auto* possessed = dynamic_cast<Engine::Component*>(PossessingManager::CurrentlyPossessed());
    if (!possessed) return "(none)";
    const Engine::Vector3 p = possessed->transform()->position();
    return std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
}

}  // namespace

void Player::Init(bool trackPlayerTilePosition) {
    if (trackPlayerTilePosition)
        EventSystem::RegisterEventListener(GameEvent::TrackedGameObjectFragmentChanged,
                                           Listener::Of(&OnTrackedFragmentChanged));
    EventSystem::RegisterEventListener(GameEvent::EnteredVehicle, Listener::Of(&OnEnteredVehicle));
    EventSystem::RegisterEventListener(GameEvent::LeftVehicle, Listener::Of(&OnLeftVehicle));
    // The cell is a preference: it reaches the disk when the application pauses or quits.
    Engine::Storage::InstallFlushHost();

    using Keltra::Commands::CommandConsole;
    CommandConsole::RegisterValue("player.cell", [] { return CellText(LastLocationFragment()); });
    CommandConsole::RegisterValue("player.position", &PositionText);
    CommandConsole::RegisterValue("player.inVehicle",
                                  [] { return std::string(IsInVehicle() ? "true" : "false"); });
    CommandConsole::RegisterValue("player.characterSet",
                                  [] { return std::string(IsCharacterSet() ? "true" : "false"); });
}

Engine::Vector2Int Player::LastLocationFragment() {
    // The preference is parsed only while the cache is empty; after that the cached cell answers,
    // including one put there by SetLastLocationFragment.
    if (!isLastLocationCached) {
        const std::string text = Engine::Preferences::GetString(kLastLocationKey, "0,0");
        Engine::Vector2Int cell;
        if (!ParseCell(text, cell)) {
            // A garbled cell must not keep the game from spawning the player: start over at the origin.
            playerLog.Error("unreadable last cell '" + text + "'; using 0,0", "LastLocationFragment");
            cell = Engine::Vector2Int::zero();
            // Writing the replacement back leaves a readable "0,0" for the next time the
            // preference is parsed.
            Engine::Preferences::SetString(kLastLocationKey, CellText(cell));
        }
        cachedLastLocationFragment = cell;
        isLastLocationCached = true;
    }
    return cachedLastLocationFragment;
}

void Player::SetLastLocationFragment(Engine::Vector2Int cell) {
    cachedLastLocationFragment = cell;
    isLastLocationCached = true;
    Engine::Preferences::SetString(kLastLocationKey, CellText(cell));
}

void Player::OverrideLastLocationFragment(Engine::Vector2Int cell) {
    SetLastLocationFragment(cell);
}

bool Player::IsCharacterSet() {
    // Both parts are required: the flag can still be true after the character object is gone, and
    // a character can be assigned before CharacterSet is called.
    return currentCharacter.Get() != nullptr && characterSet;
}

bool Player::IsInVehicle() {
    return isInVehicle;
}

void Player::CharacterSet() {
    characterSet = true;
}

void Player::CharacterUnSet() {
    characterSet = false;
}

// Clears the cache flag, so the next read goes back to the preference, and takes the listeners off
// the bus so that a later Init does not add to the old ones.
void Player::ResetForTesting() {
    cachedLastLocationFragment = Engine::Vector2Int::zero();
    isLastLocationCached = false;
    currentCamera = nullptr;
    currentCharacter = nullptr;
    characterSet = false;
    currentVehicle = nullptr;
    isInVehicle = false;
    EventSystem::UnRegisterEventListener(GameEvent::TrackedGameObjectFragmentChanged,
                                         Listener::Of(&OnTrackedFragmentChanged));
    EventSystem::UnRegisterEventListener(GameEvent::EnteredVehicle, Listener::Of(&OnEnteredVehicle));
    EventSystem::UnRegisterEventListener(GameEvent::LeftVehicle, Listener::Of(&OnLeftVehicle));
}
TOLVARAN_STATIC_RESET(&Player::ResetForTesting);
