#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/TemplateJson.h"

using TestSupport::TemplateComponent;

// The far-car motion divides by the body's mass and by the steering angle, so every car needs both.
TEST(CarTemplates, EveryCarHasAMassAndASteeringWheel) {
    const int cars = TestSupport::ForEachTemplateWith(
        "WheeledVehicle", [](const std::string& file, const Engine::Json& root, const Engine::Json& car) {
            SCOPED_TRACE(file);
            const Engine::Json* body = TemplateComponent(root, "Rigidbody");
            ASSERT_NE(body, nullptr);
            EXPECT_GT(body->value("mass", 0.0f), 0.0f);
            float steering = car.value("maxTurnAngle", 0.0f);
            for (const Engine::Json& wheel : car.value("wheels", Engine::Json::array()))
                steering = std::max(steering, wheel.value("steeringAngle", 0.0f));
            EXPECT_GT(steering, 0.0f);
        });
    EXPECT_GE(cars, 1);
}
