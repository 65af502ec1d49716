#include "gameflow/looks/CarLook.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/MeshRenderer.h"
#include "tests/vehicles/wheeled/CarFixture.h"

namespace CarTest {
namespace {

class CarLookTest : public CarFixture {};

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
}

}  // namespace
}  // namespace CarTest
