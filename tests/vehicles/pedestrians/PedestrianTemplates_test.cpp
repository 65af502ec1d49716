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

// Both walking modes divide by the body's mass, and the turn input maps the angle over ±rotationSpeed.
TEST(PedestrianTemplates, EveryWalkerHasAMassATurnRateAndItsLayer) {
    int walkers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Engine::ContentPath("templates"))) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        const Engine::Json root = Engine::Json::parse(in);
        const Engine::Json* walker = Component(root, "Pedestrian");
        if (!walker) continue;
        ++walkers;
        SCOPED_TRACE(entry.path().filename().string());
        const Engine::Json* body = Component(root, "Rigidbody");
        ASSERT_NE(body, nullptr);
        EXPECT_GT(body->value("mass", 0.0f), 0.0f);
        EXPECT_GT(walker->value("rotationSpeed", 0.0f), 0.0f);
        EXPECT_GT(walker->value("maxSpeed", 0.0f), 0.0f);
        EXPECT_EQ(root.value("layer", ""), "Pedestrian");
        EXPECT_NE(Component(root, "CapsuleCollider"), nullptr);
        EXPECT_NE(Component(root, "Animator"), nullptr);
    }
    EXPECT_GE(walkers, 3);
}
