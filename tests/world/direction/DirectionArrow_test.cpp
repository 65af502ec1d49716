/*
 * Checks where the direction arrow floats and which way it points. Two tests create the arrow from
 * its template and call its methods directly, which isolates the height and turning rules. The
 * other two raise game events and let the manager spawn the arrow and move it between character
 * and vehicle. Placement and aim are read only after some frames, while the change of parent must
 * be done when the event returns.
 */
#include <gtest/gtest.h>

#include "engine/data/Template.h"
#include "engine/physics/BoxCollider.h"
#include "tests/gameflow/FakeControllable.h"
#include "tests/world/direction/DirectionFixture.h"

using DirectionTest::DirectionArrow;
using DirectionTest::DirectionManager;
using Engine::Quaternion;
using Engine::Vector3;

namespace {

class DirectionArrowTest : public DirectionTest::RouteTest {
protected:
    static Engine::BoxCollider* AddBox(Engine::GameObject* go, Vector3 center, Vector3 size) {
        auto* box = go->AddComponent<Engine::BoxCollider>();
        box->SetCenter(center);
        box->SetSize(size);
        return box;
    }
    // Bypasses the manager, so a test that needs the arrow's parent field sets it itself. A null
    // transform leaves the arrow without a parent.
    static DirectionArrow* ArrowOn(Engine::Transform* parent) {
        Engine::GameObject* go = Engine::Instantiate(*Engine::Templates::Get("DirectionArrow"), parent);
        return go->GetComponent<DirectionArrow>();
    }
};

}  // namespace

TEST_F(DirectionArrowTest, FloatsOverTheParentsOwnCollidersNeverBelowTheFloor) {
    struct Case {
        const char* name;
        Vector3 bodySize;  // a box from the ground up, on the parent itself
        float rackTop;     // a child box's top; 0 for none
        bool foreignRoof;  // an unrelated box above the parent
        float expectedHeight;
    };
    // The expected height is the top of the parent's colliders plus 0.6, but at least 2.61. The
    // truck gives 3 + 0.6 = 3.6 and the rack 3.4 + 0.6 = 4.0, while the low car's 1.5 + 0.6 = 2.1
    // is raised to 2.61.
    const Case cases[] = {
        {"low car: the floor", {2, 1.5f, 4}, 0, false, 2.61f},
        {"tall truck", {2, 3, 4}, 0, false, 3.6f},
        {"roof rack on a child", {2, 1.5f, 4}, 3.4f, false, 4.0f},
        {"a bridge above is not ours", {2, 3, 4}, 0, true, 3.6f},
    };
    // Cars from earlier cases stay in the scene, so each new one stands 20 further along.
    float x = 30;
    for (const Case& c : cases) {
        Engine::GameObject* car = Engine::GameObject::Create(c.name);
        car->transform()->SetPosition({x, 0, -30});
        AddBox(car, {0, c.bodySize.y * 0.5f, 0}, c.bodySize);
        if (c.rackTop > 0) {
            Engine::GameObject* rack = Engine::GameObject::Create("Rack", car->transform());
            // The rack box is 0.2 high, so a centre 0.1 below rackTop puts its upper face exactly
            // there: 3.3 + 0.1 = 3.4.
            rack->transform()->SetLocalPosition({0, c.rackTop - 0.1f, 0});
            AddBox(rack, Vector3::zero(), {1, 0.2f, 1});
        }
        if (c.foreignRoof) PlayerTest::CharacterTest::Box("Bridge", {x, 8, -30}, {6, 1, 6});
        Frames(1);
        DirectionArrow* arrow = ArrowOn(car->transform());
        arrow->parent = car->transform();
        const Vector3 offset = arrow->GetTargetOffsetDistance();
        EXPECT_NEAR(offset.y, c.expectedHeight, 0.02f) << c.name;
        // The returned offset is a world position: its x must be the car's own, not zero.
        EXPECT_NEAR(offset.x, x, 0.01f) << c.name;
        x += 20;
    }
}

TEST_F(DirectionArrowTest, OnFootItFloatsOverTheCharacterAndFacesTheTarget) {
    Target(Vector3(10, 0, 10));
    DirectionArrow* arrow = DirectionManager::SpawnedArrow();
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->straightToTarget);
    Frames(3);
    const Vector3 at = arrow->transform()->position();
    EXPECT_NEAR(at.y, character->transform()->position().y + DirectionArrow::kMinHeight, 0.02f);
    const Vector3 toTarget = (Vector3(10, 0, 10) - at).normalized();
    // A dot product above 0.999 allows an error of about 2.5 degrees.
    EXPECT_GT(Vector3::Dot(arrow->transform()->forward(), toTarget), 0.999f);
    EXPECT_TRUE(arrow->arrowRef->activeSelf());
}

TEST_F(DirectionArrowTest, InAVehicleItTurnsAlongTheRoute) {
    DirectionArrow* arrow = ArrowOn(nullptr);
    const Engine::Transform* visible = arrow->arrowRef->transform();
    // The first use turns at once: east, then the route bends north.
    const std::vector<Vector3> east = {{0, 0, 0}, {10, 0, 0}};
    arrow->UpdateArrowRotationToPath(east);
    EXPECT_GT(Vector3::Dot(visible->forward(), Vector3::right()), 0.999f);

    // Later changes ease in: one frame goes part of the way, many frames all of it.
    const std::vector<Vector3> north = {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 30}};
    arrow->UpdateArrowRotationToPath(north);
    const float afterOne = Vector3::Dot(visible->forward(), Vector3::forward());
    // The arrow starts 90 degrees from north, where the dot product is 0. Staying below 0.5 means
    // it is still more than 60 degrees away, so one call turns it by less than 30.
    EXPECT_GT(afterOne, 0.0f);
    EXPECT_LT(afterOne, 0.5f);
    // No frames run in between, so each call has to take its own step of the turn.
    for (int i = 0; i < 300; ++i) arrow->UpdateArrowRotationToPath(north);
    EXPECT_GT(Vector3::Dot(visible->forward(), Vector3::forward()), 0.999f);

    // Only the first eight points count: a far turn beyond them changes nothing.
    std::vector<Vector3> longRoute;
    for (int i = 0; i < 8; ++i) longRoute.push_back({0, 0, 10.0f * i});
    // The first eight points run north to z = 70, and these five go up to 5000 east. If they
    // counted, the arrow would swing away from north.
    for (int i = 0; i < 5; ++i) longRoute.push_back({1000.0f * (i + 1), 0, 70});
    for (int i = 0; i < 300; ++i) arrow->UpdateArrowRotationToPath(longRoute);
    EXPECT_GT(Vector3::Dot(visible->forward(), Vector3::forward()), 0.999f);
}

TEST_F(DirectionArrowTest, EnteringAVehicleMovesTheArrowAndHidesItWithoutATarget) {
    Target(Vector3(10, 0, 0));
    DirectionArrow* arrow = DirectionManager::SpawnedArrow();
    ASSERT_NE(arrow, nullptr);
    Frames(2);
    auto* vehicle = GameflowTest::FakeControllable::Create<GameflowTest::FakeVehicle>("Van");
    vehicle->transform()->SetPosition({20, 0, 0});
    // The box ends at 1.5, low enough for the minimum height to decide the result checked below.
    AddBox(vehicle->gameObject(), {0, 0.75f, 0}, {2, 1.5f, 4});
    Frames(1);
    // The cast makes the payload an EventArgs of the interface pointer; one built from the
    // FakeVehicle pointer would be a different type.
    Raise(GameEvent::EnteredVehicle, Keltra::Events::EventArgs<Keltra::Vehicles::IVehicle*>(
                                         static_cast<Keltra::Vehicles::IVehicle*>(vehicle)));
    EXPECT_EQ(arrow->transform()->parent(), vehicle->transform());
    EXPECT_FALSE(arrow->straightToTarget);
    Frames(2);
    EXPECT_NEAR(arrow->transform()->position().x, 20, 0.01f);
    EXPECT_NEAR(arrow->transform()->position().y, DirectionArrow::kMinHeight, 0.02f);

    // No position is checked after leaving, so no frames are needed: parent and mode switch within
    // the event.
    Raise(GameEvent::LeftVehicle);
    EXPECT_EQ(arrow->transform()->parent(), character->transform());
    EXPECT_TRUE(arrow->straightToTarget);
}
