#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

// Raises `eventName` on the bus when its object starts: how a scene tells the game flow it is up ("Menu"
// raises "MenuSceneLoaded", each game scene "GameSceneLoaded"). The payload is EventArgs<std::string> with
// `stringParameter` when that is set, none otherwise.
class StartEventCaller : public Engine::Behaviour {
public:
    std::string eventName;
    std::string stringParameter;

    static void Reflect(Engine::Reflector<StartEventCaller>& r) {
        r.Field("eventName", &StartEventCaller::eventName)
            .Field("stringParameter", &StartEventCaller::stringParameter);
    }
    const char* TypeName() const override { return "StartEventCaller"; }
    void Start() override;
};
