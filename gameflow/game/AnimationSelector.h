#pragma once
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace WeaponSetScene {

// Plays one fixed animator state on its object, for showcase scenes.
class AnimationSelector : public Engine::Behaviour {
public:
    std::string animationName;
    Engine::Handle<Engine::Animator> animator;

    static void Reflect(Engine::Reflector<AnimationSelector>& r) {
        r.Field("animationName", &AnimationSelector::animationName);
    }
    const char* TypeName() const override { return "AnimationSelector"; }
    void Start() override;
};

}  // namespace WeaponSetScene
