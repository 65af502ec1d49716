#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "world/pickups/ICollectable.h"

namespace Keltra::Pickups {

// A pickup lying in the world: its collider becomes a trigger, the player character's touch (a collider
// tagged "PlayerCharacter") collects it once and removes it, and untouched it vanishes after `despawnTime`
// seconds of game time (a paused game does not count). Kinds say what `Collect` hands over.
class BaseCollectable : public Engine::Behaviour, public ICollectable {
public:
    static constexpr const char* kCollectorTag = "PlayerCharacter";

    Engine::Handle<Engine::Collider> collectableCollider;
    int32_t amount = 0;
    float despawnTime = 30.0f;

    template <class T>
    static void ReflectBase(Engine::Reflector<T>& r) {
        r.template Field<Engine::Handle<Engine::Collider>>("collectableCollider",
                                                           &BaseCollectable::collectableCollider);
        r.template Field<int32_t>("amount", &BaseCollectable::amount);
        r.template Field<float>("despawnTime", &BaseCollectable::despawnTime);
    }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Engine::Collider* other) override;
    void OnDestroy() override;

    bool collected() const { return collected_; }
    // Pickups in the world that are not on their way out (the console's `value pickups`).
    static int LiveCount();

private:
    // Destruction waits for the end of the frame: a second collider of the player in the same step must not
    // be paid again.
    bool collected_ = false;
    bool registered_ = false;
};

}  // namespace Keltra::Pickups
