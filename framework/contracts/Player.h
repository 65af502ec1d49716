#pragma once
#include "engine/core/Object.h"
#include "engine/math/Vector2Int.h"

namespace Engine {
class Camera;
}
namespace Keltra::Vehicles {
class IVehicle;
}
// The player's character (gameflow/player).
class PlayerCharacter;

// Who and where the player is, for every subsystem: the character (also while it sits in a vehicle), the
// camera now showing the game, the vehicle the player is in, and the map cell where the player was last seen,
// which survives restarts (preference "Player_LastLocationFragment", text "x,y").
//
// The character writes `currentCharacter`, `characterSet` (through CharacterSet/CharacterUnSet) and
// `currentCamera`; possession writes `currentCamera`; the vehicle state follows "EnteredVehicle" and
// "LeftVehicle". The handles read as empty once their target is destroyed. Main thread.
//
// Console values (development builds, "value NAME"), registered by Init: player.cell ("x,y"), player.position
// (the possessed object's world position "x,y,z", "(none)" without one), player.inVehicle,
// player.characterSet. PossessingManager adds player.possessed (the possessed object's name).
// Declared here so every layer can ask; the game flow's possession module implements it
// (gameflow/game/Player.cpp).
class Player {
public:
    static constexpr const char* kLastLocationKey = "Player_LastLocationFragment";

    // Called once by the game manager; registers the listeners for the rest of the process. With
    // `trackPlayerTilePosition` the last cell follows map streaming's "TrackedGameObjectFragmentChanged".
    static void Init(bool trackPlayerTilePosition);

    // The cached cell; the first read parses the preference (a missing key reads as (0, 0)).
    static Engine::Vector2Int LastLocationFragment();
    // Caches the cell and writes "x,y" to the preference.
    static void SetLastLocationFragment(Engine::Vector2Int cell);
    // Writes the cell (first launch).
    static void OverrideLastLocationFragment(Engine::Vector2Int cell);

    // `currentCharacter` is alive and `characterSet` is true.
    static bool IsCharacterSet();
    static bool IsInVehicle();
    static void CharacterSet();
    static void CharacterUnSet();

    static inline Engine::Handle<Engine::Camera> currentCamera;
    static inline Engine::Handle<PlayerCharacter> currentCharacter;
    static inline bool characterSet = false;
    static inline Engine::Handle<Keltra::Vehicles::IVehicle> currentVehicle;
    static inline bool isInVehicle = false;

    // Forgets everything, as at process start, and leaves the bus (tests).
    static void ResetForTesting();
};
