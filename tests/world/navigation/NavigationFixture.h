/*
 * Shared ground for the navigation tests: it turns a short list of waypoints into a live manager,
 * raises cell events with the payload the manager expects, and gives each test a started runtime
 * with a fixed random seed.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/data/Template.h"
#include "engine/math/Vector2Int.h"
#include "engine/math/Vector3.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "tests/support/TestRuntime.h"
#include "world/navigation/NavigationManager.h"

namespace NavigationTesting {

// One baked record in short form. The links are waypoint indexes within the same network, not
// places in the vector, and they run one way: a link back needs its own entry on the other
// waypoint.
struct Waypoint {
    std::string network;
    uint32_t index;
    Engine::Vector3 position;
    std::vector<uint32_t> links;
    float radius = 1.0f;
};

// Builds a manager from baked records the way a scene file does.
inline Keltra::Navigation::NavigationManager* MakeManager(const std::vector<Waypoint>& waypoints,
                                                          const std::string& name = "NavigationManager") {
    Engine::Json records = Engine::Json::array();
    for (const Waypoint& w : waypoints)
        records.push_back({{"networkId", w.network},
                           {"index", w.index},
                           {"position", {w.position.x, w.position.y, w.position.z}},
                           {"availableRadius", w.radius},
                           {"connectedPointsIndexes", w.links}});
    Engine::Json root = {{"name", name},
                         {"components",
                          {{{"type", "NavigationManager"},
                            {"navPointPrefab", "NavPointPrefab"},
                            {"savedNavPoints", records}}}}};
    // The object is made from a template, so the manager gets its records as it would in a scene.
    // It belongs to the new object, and destroying that object leaves the returned pointer
    // dangling.
    Engine::GameObject* go = Engine::Instantiate(*Engine::Template::FromJson(root));
    return go->GetComponent<Keltra::Navigation::NavigationManager>();
}

inline void RaiseCell(const char* event, int x, int y) {
    Keltra::Events::EventSystem::CallEvent(event, Keltra::Events::EventArgs<Engine::Vector2Int>({x, y}));
}

class NavigationTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // Runs after the base set-up so that each test starts from the same random sequence and
        // its draws repeat from run to run.
        Engine::Random::InitState(7);
    }
};

}  // namespace NavigationTesting
