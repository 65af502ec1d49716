#pragma once
#include <functional>

namespace Engine {
class Transform;
}

// The weapon roster and the combat logic live above gameflow; when they exist they install these hooks, so
// the character can hand the roster its weapon holder on possession, put the fists back in its hand when it
// loses input, and refuse sprint and jump during a reload. Unset hooks mean no weapons yet: nothing to arm,
// and never reloading. Main thread.
class PlayerCombatLink {
public:
    static inline std::function<void(Engine::Transform* weaponHolder)> initWeapons;
    static inline std::function<void()> selectFists;
    static inline std::function<bool()> isReloading;

    static void InitWeapons(Engine::Transform* weaponHolder) {
        if (initWeapons) initWeapons(weaponHolder);
    }
    static void SetSelectedFists() {
        if (selectFists) selectFists();
    }
    static bool IsReloading() { return isReloading && isReloading(); }
};
