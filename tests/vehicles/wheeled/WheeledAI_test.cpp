/*
 * Checks how a computer-driven car steers, looks for obstacles ahead, picks wander goals and gets
 * removed when it is stuck or has nowhere to go. Some tests write the car's public fields, call
 * one decision method and read the fields back, so the result depends on the row and not on
 * timing. Others switch the AI loop on with EnableAI and let Frames advance the game. Objects are
 * created, moved and destroyed between queries, and frames must run before such a change can be
 * relied on. Cars come from the fixture's Sedan or straight from the "Sedan" template.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/Camera.h"
#include "tests/vehicles/wheeled/CarFixture.h"
#include "vehicles/wheeled/VehicleCommands.h"

using Engine::Vector3;

namespace {

// Hands out the goals it was given, then reports no way onward.
class ScriptedProvider : public INavigationProvider {
public:
    explicit ScriptedProvider(std::vector<Vector3> goals) : goals_(std::move(goals)) {}
    // The index moves on only when a goal is handed out. Once the list is used up, or if it was
    // empty from the start, each call returns false and leaves next untouched.
    bool GetNextTargetPosition(Vector3& next) override {
        if (given_ >= goals_.size()) return false;
        next = goals_[given_++];
        return true;
    }

private:
    std::vector<Vector3> goals_;
    size_t given_ = 0;
};

class AiTest : public CarTest::CarFixture {
protected:
    // Layer 0 is the default layer, which the obstacle check looks at; the ramp case passes the
    // ground layer instead, to show that it is ignored.
    static Engine::GameObject* Wall(Vector3 at, Vector3 size, int layer = 0) {
        Engine::GameObject* go = Engine::GameObject::Create("Wall");
        go->layer = layer;
        go->transform()->SetPosition(at);
        go->AddComponent<Engine::BoxCollider>()->SetSize(size);
        return go;
    }
    // Looks up by name, so it answers for whichever object bears that name. Destruction is
    // deferred, so run a frame before asking.
    static bool Gone(const std::string& name) { return Engine::GameObject::Find(name) == nullptr; }
};

// One steering case: speed, goal, reversingBefore and obstacle are written to the car, and the
// remaining four fields are what it must decide.
struct SteerRow {
    std::string name;
    float speed;
    Vector3 goal;  // the car stands at the origin facing +z
    bool reversingBefore;
    bool obstacle;
    float torque;
    float turn;
    bool braking;
    bool reversingAfter;
};

}  // namespace

// A goal straight to the side lies at 90 degrees. At distance 5 the reach is about 58 degrees, so
// a rolling car has to back up. Once reversing, it goes forward again only when the reach passes
// 1.2 x 90 = 108: distance 8 gives 92 and it keeps backing, distance 10 gives 115 and it changes
// over. The gap between 90 and 108 stops the car from flipping direction on each decision.
TEST_F(AiTest, SteeringDecisionFollowsTheReverseHysteresis) {
    // maxTurnAngle 30 and wheel base 2.6: the reach is 11.5 degrees per unit of distance.
    const SteerRow rows[] = {
        {"goal ahead: full throttle", 5, {0, 0.05f, 20}, false, false, 1, 0, false, false},
        {"at top speed: no throttle", 10, {0, 0.05f, 20}, false, false, 0, 0, false, false},
        {"standing, goal to the side, not reversing: forward",
         0,
         {5, 0.05f, 0},
         false,
         false,
         0.2f,
         1,
         false,
         false},
        {"standing, reversing: keeps backing up", 0, {5, 0.05f, 0}, true, false, -0.2f, -1, false, true},
        {"rolling, out of reach: starts reversing, brakes first",
         2,
         {5, 0.05f, 0},
         false,
         false,
         0,
         0,
         true,
         true},
        {"rolling forward while reversing: brakes first", 5, {5, 0.05f, 0}, true, false, 0, 0, true, true},
        {"backing up, reach 92 < 1.2 x 90: backs on", -2, {8, 0.05f, 0}, true, false, -0.2f, -1, false, true},
        {"backing up, reach 115 > 1.2 x 90: forward", -2, {10, 0.05f, 0}, true, false, 0.2f, 1, true, false},
        {"goal to the left steers left", 5, {-10, 0.05f, 10}, false, false, 0.2f, -1, false, false},
        {"obstacle: no throttle, brakes", 5, {0, 0.05f, 20}, false, true, 0, 0, true, false},
    };
    WheeledVehicle* car = Sedan({0, 0.05f, 0}, 0, false);
    Frames(1);
    for (const SteerRow& row : rows) {
        SCOPED_TRACE(row.name);
        // One car serves all rows, so throttle, steering and brake are cleared first. The row that
        // switches from backing to forward ends with the brake on, and the next one expects it
        // off.
        car->UpdateTorque(0);
        car->UpdateTurn(0);
        car->StopBraking();
        car->currentSpeed = row.speed;
        car->targetPosition = row.goal;
        car->reversing = row.reversingBefore;
        car->isObstacleInTheWay = row.obstacle;
        car->UpdateMovementInput();
        EXPECT_NEAR(car->currentTorqueAxisValue, row.torque, 1e-4f);
        EXPECT_NEAR(car->currentTurnAxisValue, row.turn, 1e-4f);
        EXPECT_EQ(car->isBraking, row.braking);
        EXPECT_EQ(car->reversing, row.reversingAfter);
        EXPECT_FALSE(std::isnan(car->currentTorqueAxisValue));
    }
}

// The rear face sits at offset 7 minus half the full length, 7 - 5 = 2, and must stay there at any
// of these speeds. At speed 5 the length is 5 and the centre moves to 2 + 2.5 = 4.5. At a
// standstill or rolling backward the length stops shrinking at 3.
TEST_F(AiTest, ObstacleBoxGrowsForwardFromAFixedRearFace) {
    WheeledVehicle* car = Sedan({0, 0.05f, 0}, 0, false);
    car->obstacleDetectionBoxMaxSize = {2, 1, 10};
    car->obstacleDetectionOffset = {0, 1, 7};
    car->maxSpeed = 10;
    struct Row {
        float speed;
        float length;
    };
    for (const Row row : {Row{0, 3}, Row{-4, 3}, Row{5, 5}, Row{10, 10}}) {
        SCOPED_TRACE(row.speed);
        car->currentSpeed = row.speed;
        const Vector3 half = car->ObstacleBoxHalfExtents();
        const Vector3 centre = car->ObstacleBoxCenter();
        EXPECT_NEAR(half.z * 2, row.length, 1e-4f);
        EXPECT_NEAR(centre.z - half.z, 2.0f, 1e-4f);
        // The reduction is what the full length of 10 loses: 7 at rest, 5 at half speed and 0 at
        // top speed.
        EXPECT_NEAR(car->GetVelocityCausedDetectionSizeReduction(), 10 - row.length, 1e-4f);
    }
}

TEST_F(AiTest, ObstacleQueryNamesWhatStandsAhead) {
    WheeledVehicle* car = Sedan({0, 0.05f, 0});
    car->currentSpeed = 0;  // the box runs 2.3 to 5.3 ahead of the car
    // Two frames pass before each check, so that objects just placed take effect and those marked
    // for destruction are really gone. The pair holds the answer together with the kind of
    // obstacle, which must be empty when nothing is hit.
    const auto query = [&] {
        Frames(2);
        const bool hit = car->CheckObstacleInTheWay();
        return std::make_pair(hit, car->obstacleType);
    };
    EXPECT_EQ(query(), std::make_pair(false, std::string())) << "nothing but the car's own trigger";

    Engine::GameObject* wall = Wall({0, 1, 4}, {4, 2, 0.5f});
    EXPECT_EQ(query(), std::make_pair(true, std::string("Other"))) << "a wall";
    Engine::Object::Destroy(wall);

    Engine::GameObject* walker = Engine::GameObject::Create("Walker");
    walker->transform()->SetPosition({0, 1, 4});
    auto* capsule = walker->AddComponent<Engine::CapsuleCollider>();
    capsule->SetRadius(0.3f);
    capsule->SetHeight(1.8f);
    EXPECT_EQ(query(), std::make_pair(true, std::string("Other"))) << "a pedestrian";
    Engine::Object::Destroy(walker);

    // The slab is six long and centred at 5, so it reaches into the box; its layer is what keeps
    // it from counting.
    Engine::GameObject* ramp = Wall({0, 0.6f, 5}, {6, 1, 6}, Keltra::Helpers::GameLayers::Ground);
    ramp->transform()->SetRotation(Engine::Quaternion::Euler(-10, 0, 0));
    EXPECT_EQ(query(), std::make_pair(false, std::string())) << "a ramp on the ground layer";
    Engine::Object::Destroy(ramp);

    Engine::GameObject* ahead =
        Engine::Instantiate(*Engine::Templates::Get("Sedan"), {0, 0.05f, 7}, Engine::Quaternion::identity());
    auto* other = ahead->GetComponent<WheeledVehicle>();
    // At 50 frames a second this is 2.2 seconds for the new car to settle before it is looked at.
    Frames(110);
    EXPECT_EQ(query(), std::make_pair(true, std::string("Vehicle"))) << "an unblocked car";

    // Standing at 7, the other car looks from about 9.3 to 12.3 and finds this wall. The first
    // car's own box ends at 5.3, so an answer of "Other" can only have come by way of the car in
    // between.
    Engine::GameObject* far = Wall({0, 1, 11}, {4, 2, 0.5f});
    Frames(2);
    // The result is stored by hand so that the other car counts as blocked when the first car asks
    // about it.
    other->isObstacleInTheWay = other->CheckObstacleInTheWay();
    ASSERT_EQ(other->obstacleType, "Other");
    EXPECT_EQ(query(), std::make_pair(true, std::string("Other"))) << "a car blocked by a wall";
    Engine::Object::Destroy(far);
    Frames(2);
    // Asked again once the wall is gone; otherwise the other car would still be marked as blocked
    // by it.
    other->isObstacleInTheWay = other->CheckObstacleInTheWay();

    // The player's car keeps the flag it had when taken: a parked car has none.
    other->Possessed();
    // The type now reads "Player" while the flag is still false. That the query below answers
    // "Vehicle" shows that the type is passed on only together with the flag.
    EXPECT_EQ(other->obstacleType, "Player");
    EXPECT_EQ(query(), std::make_pair(true, std::string("Vehicle"))) << "the player's car";
    other->Unpossessed();
}

// No frames run between the ticks, so the car cannot move by itself and each tick's verdict
// depends on lastPosition alone.
TEST_F(AiTest, StuckCarIsRemovedAtTheHundredFiftyFirstStillTick) {
    WheeledVehicle* car = Sedan({0, 0.05f, 0});
    const auto hold = [&] { car->lastPosition = car->transform()->position(); };
    car->aiEnabled = true;
    car->targetPosition = {0, 0, 100};
    hold();
    // These 100 still ticks prove the reset: without it, the 150 that follow would pass the limit
    // long before their end.
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(car->AiTick());
    // A last position one unit away makes the next tick count as movement. AiTick has to record
    // the current position itself, since hold is not called again and the ticks after it must
    // count as still.
    car->lastPosition = car->transform()->position() + Vector3{1, 0, 0};
    ASSERT_TRUE(car->AiTick());
    EXPECT_EQ(car->stuckTicks, 0) << "a moving tick resets the count";
    for (int i = 0; i < 150; ++i) ASSERT_TRUE(car->AiTick()) << i;
    EXPECT_FALSE(car->gameObject()->IsDestroyPending());
    // The count stands at 150 here, and one more still tick ends it. The false return tells the
    // loop to stop, while the object is only marked and goes with the next frame.
    EXPECT_FALSE(car->AiTick());
    EXPECT_TRUE(car->gameObject()->IsDestroyPending());
    Frames(1);
    EXPECT_TRUE(Gone("TestSedan"));

    WheeledVehicle* slow = Sedan({0, 0.05f, 0});
    slow->maxSpeed = 0.1f;
    slow->aiEnabled = true;
    slow->targetPosition = {0, 0, 100};
    slow->lastPosition = slow->transform()->position();
    // A car with a top speed of 0.1 is exempt from the stuck rule: 400 still ticks are far beyond
    // the 151 that removed the first car.
    for (int i = 0; i < 400; ++i) ASSERT_TRUE(slow->AiTick());
    EXPECT_FALSE(slow->gameObject()->IsDestroyPending());
}

TEST_F(AiTest, EnablingTwiceRunsOneLoop) {
    WheeledVehicle* car = Sedan({0, 0.05f, 0});
    // A wall right ahead holds the car, so every tick counts as still.
    Wall({0, 1, 3.5f}, {4, 2, 0.5f});
    Frames(2);
    car->EnableAI();
    car->EnableAI();
    // One loop gives about 15 still ticks in this second and two would give about 30. The range
    // from 10 to 16 leaves room for the first ticks, and still tells the two apart.
    Frames(50);  // one second
    // 15 ticks a second; a second loop would double the count.
    EXPECT_GE(car->stuckTicks, 10);
    EXPECT_LE(car->stuckTicks, 16);
    EXPECT_TRUE(car->aiLoopRunning());
    car->DisableAI();
    // The loop is given a few frames to end after DisableAI before it is asked whether it runs.
    Frames(5);
    EXPECT_FALSE(car->aiLoopRunning());
}

TEST_F(AiTest, ProviderWithoutAWayOnwardRemovesTheCar) {
    // At start, before the first frame.
    WheeledVehicle* car = Sedan({0, 0.05f, 0}, 0, false);
    // The car receives a pointer to this local, so the provider has to live as long as the car's
    // AI may ask it. Here the car is gone before the test ends.
    ScriptedProvider none({});
    car->SetNavigationProvider(&none);
    car->EnableAI();
    Frames(2);
    EXPECT_TRUE(Gone("TestSedan"));

    // At start the car turns to face its goal, pitch and roll kept; at the goal the provider has no more.
    car = Sedan({0, 0.05f, 0}, 0, false);
    car->transform()->SetRotation(Engine::Quaternion::Euler(4, 0, 3));
    ScriptedProvider one({{10, 0.05f, 0}});
    car->SetNavigationProvider(&one);
    car->EnableAI();
    // The goal lies along +x from the origin, which is a yaw of 90. Only yaw may change, so pitch
    // 4 and roll 3 are compared much more tightly.
    Frames(1);
    const Vector3 euler = car->transform()->eulerAngles();
    EXPECT_NEAR(euler.y, 90, 0.5f);
    EXPECT_NEAR(euler.x, 4, 0.01f);
    EXPECT_NEAR(euler.z, 3, 0.01f);
    // Two units short of the goal lies within the reached radius, which the content test expects
    // to be 7, whereas the starting distance of 10 did not. The car then asks for a second goal
    // and gets none.
    car->transform()->SetPosition({8, 0.05f, 0});
    Frames(10);
    EXPECT_TRUE(Gone("TestSedan"));
}

// Up to four random points are tried, and the first with ground below wins. Far out at 3000 none
// has any, so the last one drawn must stay as the goal instead of the car having none.
TEST_F(AiTest, WandererTakesTheFirstCandidateOverGroundOrKeepsTheFourth) {
    struct Row {
        std::string name;
        Vector3 at;
        int chosen;  // 0-based candidate
    };
    for (const Row& row :
         {Row{"over ground", {0, 0.05f, 0}, 0}, Row{"over nothing", {3000, 0.05f, 3000}, 3}}) {
        SCOPED_TRACE(row.name);
        WheeledVehicle* car = Sedan(row.at, 0, false);
        Frames(1);
        const Vector3 position = car->transform()->position();
        Engine::Random::InitState(17);
        Vector3 expected;
        // Replays the draws to predict the choice. Each pass overwrites expected, so for chosen 3
        // the fourth draw is left. The height is 0.3 above the car.
        for (int i = 0; i <= row.chosen; ++i) {
            const Engine::Vector2 disc = Engine::Random::insideUnitCircle() * 50.0f;
            expected = {position.x + disc.x, position.y + 0.3f, position.z + disc.y};
        }
        // The same seed makes the car draw the same points. An additional random draw inside
        // UpdateTargetPosition before the candidates would shift the sequence and fail this test.
        Engine::Random::InitState(17);
        car->UpdateTargetPosition();
        EXPECT_NEAR(Vector3::Distance(car->targetPosition, expected), 0, 1e-4f);
        Engine::Object::Destroy(car->gameObject());
        Frames(1);
    }
}

TEST_F(AiTest, FarCarsWithoutBodiesStillSeeEachOther) {
    Engine::GameObject* view = Engine::GameObject::Create("ViewCamera");
    view->transform()->SetPosition({1000, 0, 0});
    view->AddComponent<Engine::Camera>();
    WheeledVehicle* car = Sedan({0, 0.05f, 0}, 0, false);
    Engine::GameObject* ahead =
        Engine::Instantiate(*Engine::Templates::Get("Sedan"), {0, 0.05f, 30}, Engine::Quaternion::identity());
    // With the camera 1000 away, these 60 frames are time for both cars to drop their physics
    // bodies, which the two assertions below require before the rest means anything.
    Frames(60);
    ASSERT_FALSE(car->physicsEnabled);
    ASSERT_EQ(ahead->GetComponent<Engine::Rigidbody>(), nullptr);
    EXPECT_FALSE(car->CheckObstacleInTheWay());
    // Moved the way the far-car motion moves it: by its transform alone.
    ahead->transform()->SetPosition({0, 0.05f, 7});
    // One frame lets the collider's new place take effect; there is no body that could carry it
    // along.
    Frames(1);
    EXPECT_TRUE(car->CheckObstacleInTheWay());
    EXPECT_EQ(car->obstacleType, "Vehicle");
}

TEST_F(AiTest, ConsoleAiOnAnUnknownNetworkIsRefused) {
    WheeledVehicle* car = Sedan({0, 0.05f, 0});
    // The refused call comes first, so aiEnabled still being false shows that a refusal leaves the
    // car as it was.
    EXPECT_FALSE(Keltra::Vehicles::VehicleCommands::StartAi(*car, "NoSuchNetwork"));
    EXPECT_FALSE(car->aiEnabled);
    EXPECT_TRUE(Keltra::Vehicles::VehicleCommands::StartAi(*car, ""));
    EXPECT_TRUE(car->aiEnabled);
    EXPECT_FALSE(car->navigationProviderSet) << "without a network the car wanders";
}
