#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

// Shows a mission hint once ("ShowMissionInfo" with the text and the seconds) when the player walks or drives
// into its trigger volume; pedestrians, traffic and loose bodies are ignored.
class MissionInfoTrigger : public Engine::Behaviour {
public:
    std::string missionInfoText;
    float showTime = 3;
    bool triggerOn = false;

    static void Reflect(Engine::Reflector<MissionInfoTrigger>& r) {
        r.Field("missionInfoText", &MissionInfoTrigger::missionInfoText)
            .Field("showTime", &MissionInfoTrigger::showTime);
    }
    const char* TypeName() const override { return "MissionInfoTrigger"; }
    void OnTriggerEnter(Engine::Collider* other) override;

    // The collider is the player's character (or below it), or part of the vehicle the player is in.
    static bool IsPlayerOrPlayersVehicle(const Engine::Collider* other);
};
