#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/data/Reflect.h"
#include "engine/data/Template.h"

namespace {

const Engine::Json* Component(const Engine::Json& object, const std::string& type) {
    if (!object.contains("components")) return nullptr;
    for (const Engine::Json& c : object["components"])
        if (c.value("type", "") == type) return &c;
    return nullptr;
}

}  // namespace

// The far-car motion divides by the body's mass and by the steering angle, so every car needs both.
TEST(CarTemplates, EveryCarHasAMassAndASteeringWheel) {
    int cars = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Engine::ContentPath("templates"))) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        const Engine::Json root = Engine::Json::parse(in);
        const Engine::Json* car = Component(root, "WheeledVehicle");
        if (!car) continue;
        ++cars;
        SCOPED_TRACE(entry.path().filename().string());
        const Engine::Json* body = Component(root, "Rigidbody");
        ASSERT_NE(body, nullptr);
        EXPECT_GT(body->value("mass", 0.0f), 0.0f);
        float steering = car->value("maxTurnAngle", 0.0f);
        for (const Engine::Json& wheel : car->value("wheels", Engine::Json::array()))
            steering = std::max(steering, wheel.value("steeringAngle", 0.0f));
        EXPECT_GT(steering, 0.0f);
    }
    EXPECT_GE(cars, 1);
}
