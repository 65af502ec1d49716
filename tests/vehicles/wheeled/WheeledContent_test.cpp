/*
 * Checks the shipped templates instead of one sample car, so a badly authored car or street piece
 * fails here by name. Car templates are found by scanning the content folder, and each is spawned,
 * left to settle and measured against its own colliders and the ground. The street test walks one
 * template's whole object tree and looks at the layers. Both rest on the rule that ground layer
 * objects do not count as obstacles.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "tests/vehicles/wheeled/CarFixture.h"

using Engine::Vector3;

namespace {

class CarContentTest : public CarTest::CarFixture {
protected:
    // Every template of content/templates that holds a car.
    static std::vector<std::string> CarTemplates() {
        std::vector<std::string> out;
        // The iterator does not descend into subfolders, so only templates directly in this folder
        // are tested.
        for (const auto& entry : std::filesystem::directory_iterator(Engine::ContentPath("templates"))) {
            if (entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path());
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // The raw text is searched for the quoted name without parsing, so a new car template
            // joins the test without being listed anywhere.
            if (text.find("\"WheeledVehicle\"") != std::string::npos)
                out.push_back(entry.path().stem().string());
        }
        return out;
    }
};

}  // namespace

TEST_F(CarContentTest, ObstacleBoxLiesAheadOfTheCarAndClearOfTheGround) {
    const std::vector<std::string> cars = CarTemplates();
    // With an empty list the loop below would pass without having checked anything.
    ASSERT_FALSE(cars.empty());
    // Layers are numbers while obstacleLayers is a bit mask, so a layer becomes the bit at its
    // position.
    const int ground = 1 << Keltra::Helpers::GameLayers::Ground;
    for (const std::string& key : cars) {
        SCOPED_TRACE(key);
        Engine::GameObject* go =
            Engine::Instantiate(*Engine::Templates::Get(key), {0, 0.05f, 0}, Engine::Quaternion::identity());
        auto* car = go->GetComponent<WheeledVehicle>();
        Frames(110);
        EXPECT_EQ(car->targetReachedRadius, 7.0f);
        EXPECT_EQ(car->obstacleLayers & ground, 0) << "kerbs and ramps never stop a car";
        EXPECT_EQ(car->obstacleLayers & Engine::Physics::IgnoreRaycastLayer, 0);
        EXPECT_NE(car->obstacleLayers & 1, 0) << "walls on the default layer do";
        EXPECT_NE(car->obstacleLayers & (1 << Keltra::Helpers::GameLayers::Vehicle), 0);
        // Starts far below any real position so that the first solid collider replaces it.
        // Triggers are skipped because they are not part of the solid body that the box has to
        // clear.
        float front = -1e9f;
        for (Engine::Collider* collider : go->GetComponentsInChildren<Engine::Collider>()) {
            if (collider->isTrigger()) continue;
            const Engine::Bounds b = collider->bounds();
            front = std::max(front, b.max().z);
        }
        // Rest and top speed are the two ends of the box's length, so its rear face and height are
        // checked at both.
        for (float speed : {0.0f, car->maxSpeed}) {
            SCOPED_TRACE(speed);
            car->currentSpeed = speed;
            const Vector3 centre = car->ObstacleBoxCenter();
            const Vector3 half = car->ObstacleBoxHalfExtents();
            EXPECT_GT(centre.z - half.z, front) << "the rear face lies ahead of the car's own colliders";
            EXPECT_GT(centre.y - half.y, car->transform()->position().y + 0.2f) << "clear of the ground";
            EXPECT_GT(half.x, 0.0f);
            EXPECT_GT(half.z, 0.0f);
            // Alone on flat ground the box finds nothing.
            EXPECT_FALSE(car->CheckObstacleInTheWay());
        }
        // A kinematic car rides within 0.2 of the parked one's height.
        const float parked = car->transform()->position().y;
        Engine::GameObject* far =
            Engine::Instantiate(*Engine::Templates::Get(key), {600, 1.0f, 0}, Engine::Quaternion::identity());
        auto* farCar = far->GetComponent<WheeledVehicle>();
        // Two frames are enough for a car this far out to be without physics, which KinematicStep
        // needs for a fair comparison. It was spawned at height 1.0, so the step has to bring it
        // down to the parked height.
        Frames(2);
        ASSERT_FALSE(farCar->physicsEnabled);
        farCar->currentSpeed = 0;
        farCar->KinematicStep(0.5f);
        EXPECT_NEAR(farCar->transform()->position().y, parked, 0.2f);
        Engine::Object::Destroy(go);
        Engine::Object::Destroy(far);
        Frames(1);
    }
}

TEST_F(CarContentTest, CityStreetGroundIsAllOnTheGroundLayer) {
    auto street = Engine::Templates::Get("City/Street/Ground");
    if (!street) GTEST_SKIP() << "the city was not generated into this build";
    Engine::GameObject* go = Engine::Instantiate(*street, {0, -100, 0}, Engine::Quaternion::identity());
    int objects = 0;
    // Held in a std::function so that the lambda can call itself for the children.
    std::function<void(Engine::Transform*)> visit = [&](Engine::Transform* t) {
        ++objects;
        EXPECT_EQ(t->gameObject()->layer, Keltra::Helpers::GameLayers::Ground) << t->gameObject()->name;
        for (Engine::Transform* child : t->children()) visit(child);
    };
    visit(go->transform());
    // Guards against a template that holds a lone root, for which the layer check would prove
    // little.
    EXPECT_GT(objects, 1) << "tiles, kerbs and sidewalks";
}
