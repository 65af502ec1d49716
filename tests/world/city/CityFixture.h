#pragma once
// Reads the city the build generated (the build folder's content/) through the engine's catalogue and
// template loaders, for the content-validation tests.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2Int.h"
#include "tests/support/TestRuntime.h"

namespace CityTests {

inline const std::string kAddressPrefix = "Assets/_Game/SceneContent/PrefabsOnScene/";

struct Element {
    std::string prefabPath;
    Engine::Vector3 position;
    Engine::Quaternion rotation;
    int layer;
};

struct Fragment {
    std::string name;
    Engine::Vector3 position;
    Engine::Vector3 safeSpawnOffset;
    bool active = true;
    std::vector<Element> elements;
};

struct NamedPoint {
    std::string name;
    Engine::Vector3 position;
};

// The generated scene, read once per process (the files do not change during a run).
struct City {
    Engine::Json scene;
    std::vector<Fragment> fragments;
    std::vector<NamedPoint> teleportPoints;
    Engine::Json waypoints;  // the navigation manager's component data, with its baked records
    int cellMin = 0, cellMax = 0;
    static const City& Get();
};

inline Engine::Vector2Int Cell(int x, int y) {
    return {x, y};
}

class CityTest : public TestSupport::RuntimeTest {
protected:
    // Instantiates every element of the fragment up to `maxLayer` through the catalogue; returns the roots.
    std::vector<Engine::GameObject*> Instantiate(const Fragment& f, int maxLayer = 3);
    void DestroyAll(std::vector<Engine::GameObject*>& objects);
};

}  // namespace CityTests
