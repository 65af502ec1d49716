#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "framework/units/IUnit.h"

namespace Keltra::Props {

// Ends a unit that the player has left far behind (spawned extras, strays): once the player character is
// farther than `maxDistance`, the unit is killed ("Other", "Other") and its object (or only this component)
// removed in the same frame. An object with no unit is removed at once.
class KillWhenFarFromPlayer : public Engine::Behaviour {
public:
    float maxDistance = 60.0f;
    bool destroyAfterKill = true;

    const char* TypeName() const override { return "KillWhenFarFromPlayer"; }
    static void Reflect(Engine::Reflector<KillWhenFarFromPlayer>& r) {
        r.Field("maxDistance", &KillWhenFarFromPlayer::maxDistance)
            .Field("destroyAfterKill", &KillWhenFarFromPlayer::destroyAfterKill);
    }

    void Awake() override;
    void Update() override;

    Units::IUnit* unit() const { return unitRef_.Get(); }

private:
    Engine::Handle<Units::IUnit> unitRef_;
};

}  // namespace Keltra::Props
