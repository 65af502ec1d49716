/*
 * Walks through the templates that carry a Pedestrian component and checks in each the values and
 * neighbouring components that walking depends on.
 */
#include <gtest/gtest.h>

#include "tests/support/TemplateJson.h"

using TestSupport::TemplateComponent;

// Both walking modes divide by the body's mass, and the turn input maps the angle over ±rotationSpeed.
TEST(PedestrianTemplates, EveryWalkerHasAMassATurnRateAndItsLayer) {
    const int walkers = TestSupport::ForEachTemplateWith(
        "Pedestrian", [](const std::string& file, const Engine::Json& root, const Engine::Json& walker) {
            SCOPED_TRACE(file);
            const Engine::Json* body = TemplateComponent(root, "Rigidbody");
            ASSERT_NE(body, nullptr);
            // The default of 0 makes a missing key fail like a zero value.
            EXPECT_GT(body->value("mass", 0.0f), 0.0f);
            EXPECT_GT(walker.value("rotationSpeed", 0.0f), 0.0f);
            EXPECT_GT(walker.value("maxSpeed", 0.0f), 0.0f);
            EXPECT_EQ(root.value("layer", ""), "Pedestrian");
            EXPECT_NE(TemplateComponent(root, "CapsuleCollider"), nullptr);
            EXPECT_NE(TemplateComponent(root, "Animator"), nullptr);
        });
    // Without matching templates the checks above would never run, so a minimum count is required.
    EXPECT_GE(walkers, 3);
}
