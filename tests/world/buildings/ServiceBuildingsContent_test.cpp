/*
 * Checks the service buildings of the generated city by building two stations and a garage from
 * the scene's own JSON and reading the components and references they end up with. Build finds an
 * object by name in the shared City data and turns it into a live object, while Point and Inside
 * compare named teleport points with the trigger boxes. Persistent storage lies in a temporary
 * folder, so no vehicle stored elsewhere can enter a test. The sedan parked near the garage is
 * examined as JSON only.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/data/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/storage/Storage.h"
#include "framework/storage/FileStorage.h"
#include "tests/world/city/CityFixture.h"
#include "world/buildings/CarRepair.h"
#include "world/buildings/CharacterHealing.h"
#include "world/buildings/VehicleStorage.h"
#include "world/map/MapFragmentVisibilityHelper.h"
#include "world/map/MapManager.h"

using CityTests::City;
using Engine::Vector3;
using namespace Keltra::Buildings;

namespace {

// The generated city's stations and garage, built from the scene's own objects on an empty data folder.
class ServiceBuildingsContentTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // The root is switched before FileStorage starts, so that it begins on the temporary
        // folder.
        Engine::Storage::SetPersistentRoot(dir.path());
        Keltra::Storage::Files::FileStorage::Init();
    }
    void TearDown() override {
        // The objects go first and the roots after them, so anything written during the teardown
        // still lands in the temporary folder.
        RuntimeTest::TearDown();
        Engine::Storage::ResetRoots();
    }
    // The pointer leads into the shared City data, so it stays valid after the call and must not
    // be freed. The first object of that name wins, and a name that is not there gives null, which
    // Build passes on to its caller.
    static const Engine::Json* SceneObject(const std::string& name) {
        for (const Engine::Json& o : City::Get().scene["objects"])
            if (o.value("name", "") == name) return &o;
        return nullptr;
    }
    static Engine::GameObject* Build(const std::string& name) {
        const Engine::Json* json = SceneObject(name);
        if (!json) return nullptr;
        return Engine::Instantiate(*Engine::Template::FromJson(*json));
    }
    // The test runs along the world axes from the trigger's own position, so it fits boxes that
    // are neither turned, scaled nor offset from their object. The height has a slack of 1 because
    // points may lie on the ground while the box floats above it: for a box 2 high centred at 1.2,
    // a point at height 0 is 1.2 away and still counts, being under 1 + 1.
    static bool Inside(const TriggerCollider* trigger, Vector3 point) {
        const auto* box = trigger->GetComponent<Engine::BoxCollider>();
        const Vector3 local = point - trigger->transform()->position();
        const Vector3 half = box->size() * 0.5f;
        return std::fabs(local.x) <= half.x && std::fabs(local.y) <= half.y + 1.0f &&
               std::fabs(local.z) <= half.z;
    }
    static Vector3 Point(const std::string& name) {
        for (const auto& p : City::Get().teleportPoints)
            if (p.name == name) return p.position;
        // The failure is recorded but the test goes on with the origin, so later checks on that
        // point may fail as well.
        ADD_FAILURE() << "no point " << name;
        return {};
    }

    TestSupport::TempDir dir;
};

}  // namespace

TEST_F(ServiceBuildingsContentTest, TheStationsChargeTheLayoutsPricesThroughTheirFilteredTriggers) {
    struct Case {
        const char* name;
        bool repair;
        int32_t price;
    };
    const Case cases[] = {{"RepairStation", true, 5}, {"HealingStation", false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::GameObject* station = Build(c.name);
        ASSERT_TRUE(station);
        EXPECT_TRUE(station->GetComponent<MapFragmentVisibilityHelper>());
        const TriggerCollider* trigger = nullptr;
        if (c.repair) {
            const auto* repair = station->GetComponent<CarRepair>();
            ASSERT_TRUE(repair);
            EXPECT_EQ(repair->repairCostPerDamage, c.price);
            trigger = repair->repairTriggerCollider.Get();
        } else {
            const auto* healing = station->GetComponent<CharacterHealing>();
            ASSERT_TRUE(healing);
            EXPECT_EQ(healing->costPerHealth, c.price);
            trigger = healing->healTriggerCollider.Get();
        }
        ASSERT_TRUE(trigger);
        // The two filters exclude each other: the repair trigger takes vehicles and not the player
        // on foot, the healing trigger the reverse.
        EXPECT_EQ(trigger->onlyVehicle, c.repair);
        EXPECT_EQ(trigger->onlyPlayerCharacter, !c.repair);
        EXPECT_TRUE(trigger->GetComponent<Engine::BoxCollider>()->isTrigger());
        Engine::Object::Destroy(station);
        // Destroyed objects go away as the frame runs, so the first station is gone before the
        // next one is built.
        Frames(1);
    }
}

TEST_F(ServiceBuildingsContentTest, TheGarageStreamsWithTheFirstSpawnAndItsPointsLieInItsZones) {
    Engine::GameObject* garage = Build("Garage_01");
    ASSERT_TRUE(garage);
    const auto* storage = garage->GetComponent<VehicleStorage>();
    ASSERT_TRUE(storage);
    EXPECT_EQ(storage->storageId, "Garage_01");
    const GarageDoorRotated* door = storage->garageDoor.Get();
    ASSERT_TRUE(door);
    EXPECT_EQ(door->rotationAngle, 92.0f);
    EXPECT_EQ(door->rotationSpeed, 20.0f);
    EXPECT_EQ(door->rotationAxis.y, 0.0f) << "the door swings about a horizontal axis";
    EXPECT_TRUE(door->doorObject.Get());
    EXPECT_TRUE(storage->lightInside.Get());
    EXPECT_TRUE(garage->GetComponent<MapFragmentVisibilityHelper>());

    const TriggerCollider* parking = storage->storageVehicleTriggerCollider.Get();
    const TriggerCollider* interior = storage->storagePlayerTriggerCollider.Get();
    const TriggerCollider* approach = storage->openDoorTriggerCollider.Get();
    ASSERT_TRUE(parking && interior && approach);
    EXPECT_TRUE(parking->onlyVehicle);
    EXPECT_TRUE(interior->onlyPlayerCharacter);
    // The door has to open both for a driver and for someone on foot, so neither filter may be set
    // on the approach.
    EXPECT_FALSE(approach->onlyVehicle || approach->onlyPlayerCharacter);

    const Vector3 inside = Point("Garage_01.Parking");
    EXPECT_TRUE(Inside(parking, inside));
    // A car parked there lets its driver out 1.8 to either side: still inside.
    for (float side : {-1.8f, 1.8f}) EXPECT_TRUE(Inside(interior, inside + Vector3{0, 0, side}));
    EXPECT_TRUE(Inside(approach, Point("Garage_01.Approach")));
    const Vector3 outside = Point("Garage_01.Outside");
    // Someone arriving at this point must neither hold the door open nor count as being inside.
    EXPECT_FALSE(Inside(approach, outside) || Inside(interior, outside));

    // The larger of the two offsets counts whole rings of cells around cell (0, 0): cell (2, -1)
    // is in ring 2 and passes, cell (3, 0) does not.
    const auto cell = MapManager::PositionToMapFragment(garage->transform()->position());
    EXPECT_LE(std::max(std::abs(cell.x), std::abs(cell.y)), 2) << "within the load radius of the first spawn";

    const Engine::Json* parked = SceneObject("GarageSedan");
    ASSERT_TRUE(parked);
    EXPECT_EQ(parked->value("template", ""), "Sedan");
    // The search runs over the object's whole JSON text, so the component is found at whatever
    // depth it is listed.
    EXPECT_NE(parked->dump().find("MapFragmentVisibilityHelper"), std::string::npos);
    // Only the place on the ground plan matters here, so the height is set to 0 and left to the
    // slack in Inside.
    const Vector3 at{(*parked)["position"][0].get<float>(), 0, (*parked)["position"][2].get<float>()};
    EXPECT_FALSE(Inside(approach, at)) << "a car parked on the approach would hold the door open";
}
