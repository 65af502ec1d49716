#pragma once
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/math/Vector3.h"

namespace Keltra::Spawning {

// A named way into a game scene: the place where the player arrives when coming to `gameSceneName` from
// here. Each name is known once per loaded scene set; a second point with a name already known is a fault of
// the scene data, reported and left out.
class GameSceneEntryPoint : public Engine::Behaviour {
public:
    std::string gameSceneName;

    // True and the position when the name is known; false and the zero vector otherwise.
    static bool GetEntryPoint(const std::string& gameSceneName, Engine::Vector3& entryPoint);

    static void Reflect(Engine::Reflector<GameSceneEntryPoint>& r) {
        r.Field("gameSceneName", &GameSceneEntryPoint::gameSceneName);
    }
    const char* TypeName() const override { return "GameSceneEntryPoint"; }
    void Awake() override;
    void OnDestroy() override;

    // Forgets every entry point (tests).
    static void ResetForTesting();

private:
    static std::map<std::string, Engine::Vector3>& EntryPoints();
    // Only the point that put its name in takes it out.
    bool registered_ = false;
};

}  // namespace Keltra::Spawning
