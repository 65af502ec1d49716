#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

// A doorway to another game scene: the first time the player's character enters its trigger volume it raises
// "LoadGameScene" with `sceneName`.
class TriggerSceneLoader : public Engine::Behaviour {
public:
    std::string sceneName;
    bool triggered = false;

    static void Reflect(Engine::Reflector<TriggerSceneLoader>& r) {
        r.Field("sceneName", &TriggerSceneLoader::sceneName);
    }
    const char* TypeName() const override { return "TriggerSceneLoader"; }
    void OnTriggerEnter(Engine::Collider* other) override;
};
