#include "gameflow/looks/CarLook.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "tests/vehicles/wheeled/CarFixture.h"

namespace CarTest {
namespace {

class CarLookTest : public CarFixture {};

// The tyres are the renderers the wheel controllers move: steering turns the front ones about the vertical
// and leaves the rear ones straight, and their rims go with them.
TEST_F(CarLookTest, TheTyresTurnWithTheSteering) {
    WheeledVehicle* car = Sedan();
    Engine::Transform* root = car->transform();
    struct Row {
        const char* wheel;
        bool steers;
    };
    const std::vector<Row> rows = {{"WheelMeshes/FL", true},
                                   {"WheelMeshes/FR", true},
                                   {"WheelMeshes/RL", false},
                                   {"WheelMeshes/RR", false}};
    std::vector<Engine::Vector3> straight;
    for (const Row& row : rows) {
        Engine::Transform* wheel = root->Find(row.wheel);
        ASSERT_NE(wheel, nullptr) << row.wheel;
        EXPECT_EQ(wheel->gameObject()->GetComponent<Engine::MeshFilter>()->mesh->name, "CylinderX");
        ASSERT_NE(wheel->Find("Rim"), nullptr);
        straight.push_back(root->InverseTransformDirection(wheel->Find("Rim")->right()));
    }
    car->EnablePhysicsMode();
    car->isPossessed = true;
    // Held over every frame, as a driver holds the wheel.
    for (int frame = 0; frame < 20; ++frame) {
        car->UpdateTurn(1.0f);
        Frames(1);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].wheel);
        const Engine::Vector3 axle =
            root->InverseTransformDirection(root->Find(rows[i].wheel)->Find("Rim")->right());
        const float yaw = Engine::Vector3::SignedAngle(straight[i], axle, Engine::Vector3::up());
        if (rows[i].steers)
            EXPECT_GT(yaw, 10.0f);
        else
            EXPECT_NEAR(yaw, 0.0f, 1.0f);
    }
}

// Street cars come in several seeded colours; the same seed paints the same; the taxi is yellow with a sign.
TEST_F(CarLookTest, PaintsAreSeededAndTheTaxiIsYellow) {
    std::vector<Engine::Color> seen;
    for (int seed = 1; seed <= 20; ++seed) {
        const Engine::Color c = Keltra::Looks::CarLook::PaintForSeed(seed);
        const Engine::Color again = Keltra::Looks::CarLook::PaintForSeed(seed);
        EXPECT_TRUE(c.r == again.r && c.g == again.g && c.b == again.b);
        bool known = false;
        for (const Engine::Color& s : seen) known = known || (s.r == c.r && s.g == c.g && s.b == c.b);
        if (!known) seen.push_back(c);
    }
    EXPECT_GE(seen.size(), 5u);

    Engine::GameObject* taxi =
        Engine::Instantiate(*Engine::Templates::Get("Taxi"), {10, 0.05f, 0}, Engine::Quaternion::identity());
    auto* look = taxi->GetComponent<Keltra::Looks::CarLook>();
    ASSERT_NE(look, nullptr);
    EXPECT_GT(look->paintColor().r, 0.9f);
    EXPECT_GT(look->paintColor().g, 0.7f);
    EXPECT_LT(look->paintColor().b, 0.2f);
    EXPECT_NE(taxi->transform()->Find("Cabin/RoofSign"), nullptr);
    EXPECT_NE(taxi->transform()->Find("WheelMeshes/RR/Rim"), nullptr);
}

}  // namespace
}  // namespace CarTest
