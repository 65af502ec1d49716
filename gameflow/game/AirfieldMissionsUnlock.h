#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"

// Reveals `objectToActivate` once the last completed airfield mission index reaches `completedMissions`:
// at once when it already has, else at the "MissionCompleted" that brings it there.
class AirfieldMissionsUnlock : public Engine::Behaviour {
public:
    int completedMissions = 0;
    Engine::Handle<Engine::GameObject> objectToActivate;

    static void Reflect(Engine::Reflector<AirfieldMissionsUnlock>& r) {
        r.Field("completedMissions", &AirfieldMissionsUnlock::completedMissions)
            .Field("objectToActivate", &AirfieldMissionsUnlock::objectToActivate);
    }
    const char* TypeName() const override { return "AirfieldMissionsUnlock"; }
    void OnEnable() override;
    void OnDisable() override;

    bool listening() const { return listening_; }

private:
    // True (and the object shown) when the threshold is reached.
    bool TryUnlock();
    void OnMissionCompleted();
    void StopListening();

    bool listening_ = false;
};
