#pragma once
#include "engine/core/Object.h"
#include "engine/math/Vector2Int.h"
#include "framework/contracts/IVehicle.h"

// The player's character lives in the game flow's player module, the camera in the renderer; the registry
// only keeps weak handles to them.
class PlayerCharacter;
namespace Engine {
class Camera;
}

// Who the player is right now: the character (also while it sits in a vehicle), the camera showing the game,
// the vehicle the player is in and the map cell where the player was last seen. The character, the possession
// manager and the registry's own listeners keep it up to date; everyone else reads it.
class Player {
public:
    static inline Engine::Vector2Int cachedLastLocationFragment;
    static inline bool isLastLocationCached = false;
    static inline Engine::Handle<Engine::Camera> currentCamera;
    static inline Engine::Handle<PlayerCharacter> currentCharacter;
    static inline bool characterSet = false;
    static inline Engine::Handle<Keltra::Vehicles::IVehicle> currentVehicle;
    static inline bool isInVehicle = false;

    // A character is registered and still alive.
    static bool IsCharacterSet() { return characterSet && currentCharacter.Get() != nullptr; }
    static bool IsInVehicle() { return isInVehicle; }
    static void CharacterSet() { characterSet = true; }
    static void CharacterUnSet() { characterSet = false; }
};
