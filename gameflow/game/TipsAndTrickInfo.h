#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"

// Shows one of its children, picked at random, each time it is switched on; the others stay hidden.
class TipsAndTrickInfo : public Engine::Behaviour {
public:
    Engine::Handle<Engine::GameObject> currentTip;

    static void Reflect(Engine::Reflector<TipsAndTrickInfo>&) {}
    const char* TypeName() const override { return "TipsAndTrickInfo"; }
    void OnEnable() override;
    void OnDisable() override;
};
