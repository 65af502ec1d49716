#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Keltra::Props {

// A prop (bin, box, barrier) that stands as static scenery until something hits it hard enough: then it gets
// a rigid body for as long as it is being knocked about, and loses it again once it has settled. A trigger
// on the prop notices the hits. Thousands of props in the city cost the simulation nothing while at rest.
class OptimizedRigidbody : public Engine::Behaviour {
public:
    static constexpr float kMinimumSpeed = 0.1f;
    static constexpr float kSettleCheckInterval = 0.5f;
    // Past the waiting cap the body keeps its episode only while whatever hit it stays this close.
    static constexpr float kStarterDistance = 13.0f;

    bool reactToPlayerCharacter = false;
    // Speed times mass of the hitting body needed for the first episode (0: any hit that moves).
    float requiredForce = 0.0f;
    float objectMass = 20.0f;
    bool freezeRigidbodyRotation = false;
    float maxRigidbodyDeleteWaitTime = 6.0f;
    // Switched on only during an episode.
    std::vector<Engine::Handle<Engine::Collider>> triggerColliders;

    bool forceReachedOnce = false;
    Engine::Handle<Engine::Rigidbody> spawnedRigidbody;
    Engine::Handle<Engine::Collider> startingCollider;

    const char* TypeName() const override { return "OptimizedRigidbody"; }
    static void Reflect(Engine::Reflector<OptimizedRigidbody>& r) {
        r.Field("reactToPlayerCharacter", &OptimizedRigidbody::reactToPlayerCharacter)
            .Field("requiredForce", &OptimizedRigidbody::requiredForce)
            .Field("objectMass", &OptimizedRigidbody::objectMass)
            .Field("freezeRigidbodyRotation", &OptimizedRigidbody::freezeRigidbodyRotation)
            .Field("maxRigidbodyDeleteWaitTime", &OptimizedRigidbody::maxRigidbodyDeleteWaitTime)
            .Field("triggerColliders", &OptimizedRigidbody::triggerColliders);
    }

    void OnTriggerEnter(Engine::Collider* other) override;

    // True from the hit that gave the prop its body until the body is taken away again.
    bool episodeRunning() const { return startingCollider.WasSet(); }

private:
    bool StartsEpisode(Engine::Collider* other) const;
    void SetTriggersEnabled(bool enabled);
    Engine::Routine SettleRoutine();
};

}  // namespace Keltra::Props
