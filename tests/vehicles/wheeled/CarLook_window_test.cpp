// A car's wheels drawn for real on Mesa: seen from under the ground (the test ground is a collider with no
// renderer), steering changes the picture of the front tyres and leaves the rear ones as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/vehicles/wheeled/CarFixture.h"

namespace CarTest {
namespace {

constexpr int kWidth = RenderTests::TestWindow::kWidth;
constexpr int kHeight = RenderTests::TestWindow::kHeight;

class CarLookWindowTest : public CarFixture {
protected:
    void SetUp() override {
        CarFixture::SetUp();
        view.Open();
    }
    void TearDown() override {
        CarFixture::TearDown();
        view.Close();
    }

    // Pixels that differ clearly between two frames inside a square of `half` pixels around `centre`.
    static int ChangedAround(const Engine::PixelBuffer& a, const Engine::PixelBuffer& b,
                             Engine::Vector3 centre, int half) {
        int changed = 0;
        for (int y = static_cast<int>(centre.y) - half; y <= static_cast<int>(centre.y) + half; ++y)
            for (int x = static_cast<int>(centre.x) - half; x <= static_cast<int>(centre.x) + half; ++x) {
                if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
                const Engine::Color32 p = a.GetPixel(x, y), q = b.GetPixel(x, y);
                if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30) ++changed;
            }
        return changed;
    }

    RenderTests::TestWindow view;
};

TEST_F(CarLookWindowTest, TheFrontWheelsTurnOnScreenWithTheSteering) {
    WheeledVehicle* car = Sedan();
    Engine::Transform* root = car->transform();
    Engine::GameObject* sun = Engine::GameObject::Create("Sun");
    sun->transform()->SetEulerAngles({-60, 30, 0});  // from below, so the tyres' undersides are lit
    sun->AddComponent<Engine::Light>();
    Engine::GameObject* eye = Engine::GameObject::Create("Main Camera");
    eye->tag = "MainCamera";
    eye->transform()->SetPosition(root->position() + Engine::Vector3{0, -6, 0});
    eye->transform()->LookAt(root->position(), root->forward());
    Engine::Camera* camera = eye->AddComponent<Engine::Camera>();
    camera->backgroundColor = {0.1f, 0.2f, 0.3f, 1};
    Frames(3);
    const Engine::PixelBuffer straight = view.renderer->ReadFrame();

    car->EnablePhysicsMode();
    car->isPossessed = true;
    for (int frame = 0; frame < 20; ++frame) {
        car->UpdateTurn(1.0f);
        Frames(1);
    }
    const Engine::PixelBuffer steered = view.renderer->ReadFrame();

    struct Row {
        const char* wheel;
        bool steers;
    };
    const Row rows[] = {{"WheelMeshes/FL", true},
                        {"WheelMeshes/FR", true},
                        {"WheelMeshes/RL", false},
                        {"WheelMeshes/RR", false}};
    int minFront = kWidth * kHeight, maxRear = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.wheel);
        Engine::Transform* wheel = root->Find(row.wheel);
        ASSERT_NE(wheel, nullptr);
        const Engine::Vector3 at = camera->WorldToScreenPoint(wheel->position());
        ASSERT_GT(at.z, 0);
        ASSERT_TRUE(at.x > 0 && at.x < kWidth && at.y > 0 && at.y < kHeight);
        const int changed = ChangedAround(straight, steered, at, 14);
        if (row.steers)
            minFront = std::min(minFront, changed);
        else
            maxRear = std::max(maxRear, changed);
    }
    // A turned tyre changes a good part of its square; a rear one only by the body settling on its springs.
    EXPECT_GT(minFront, 100);
    EXPECT_GT(minFront, 3 * maxRear);
}

}  // namespace
}  // namespace CarTest
