/*
 * Exercises VehicleStorage from the text line it writes up to the whole course of parking,
 * shutting the door, saving the car and bringing it back after a restart. The fixture builds a
 * garage from JSON with zones for vehicles, the player and the approach, then moves a car and the
 * character between them while frames run. Once the door is shut on a parked car, the car is
 * written to a file and removed; in the next run the player's approach opens the door and starts
 * the restore. A restart replaces the scene, so pointers taken before it no longer hold.
 */
#include "world/buildings/VehicleStorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/World.h"
#include "engine/data/Template.h"
#include "framework/storage/FileStorage.h"
#include "tests/world/buildings/BuildingsFixture.h"

using BuildingsTest::FakeCar;
using Engine::Vector3;
using Keltra::Buildings::GarageDoorRotated;
using Keltra::Buildings::VehicleStorage;
using Keltra::Storage::Files::FileStorage;

namespace {

// The last part of the path is the storageId given in the JSON below, so the two have to change
// together.
constexpr const char* kFile = "VehicleStorage/Garage_01";
// The garage stands away from the origin, so a pose stored relative to the garage instead of the
// world would fail the position checks.
const Vector3 kGarage{10, 0, 20};

// The garage as the city authors it: parking space (vehicles), interior (the player, reaching a parked car's
// exit points), approach in front of the door (anything), the door on a horizontal axis, a light.
constexpr const char* kGarageJson = R"({
    "name": "Garage_01",
    "components": [
        {"type": "GarageDoorRotated", "doorObject": "Garage_01/DoorHinge", "rotationAxis": [0, 0, 1],
         "rotationAngle": 92, "rotationSpeed": 20},
        {"type": "VehicleStorage", "storageId": "Garage_01",
         "storageVehicleTriggerCollider": "Garage_01/Parking", "storagePlayerTriggerCollider": "Garage_01/Interior",
         "openDoorTriggerCollider": "Garage_01/Approach", "garageDoor": "Garage_01", "lightInside": "Garage_01/Lamp"}],
    "children": [
        {"name": "DoorHinge", "position": [4.1, 3, 0], "children": [{"name": "Leaf", "position": [0, -1.5, 0]}]},
        {"name": "Lamp", "position": [0, 2.8, 0], "components": [{"type": "Light"}]},
        {"name": "Parking", "position": [0, 1.2, 0], "components": [
            {"type": "BoxCollider", "size": [6, 2, 4], "isTrigger": true},
            {"type": "TriggerCollider", "onlyVehicle": true}]},
        {"name": "Interior", "position": [0, 1.2, 0], "components": [
            {"type": "BoxCollider", "size": [7.6, 2, 5.6], "isTrigger": true},
            {"type": "TriggerCollider", "onlyPlayerCharacter": true}]},
        {"name": "Approach", "position": [7.5, 1.2, 0], "components": [
            {"type": "BoxCollider", "size": [5, 2, 6], "isTrigger": true},
            {"type": "TriggerCollider"}]}]})";

// The positions used in the tests follow from the zone sizes. Relative to the garage, parking
// spans x -3 to 3 and z -2 to 2, the interior x -3.8 to 3.8 and z -2.8 to 2.8, the approach x 5 to
// 10. A character at z 2.3 is therefore in the interior but beside the parking space, and one at x
// 7.5 is on the approach only.
class VehicleStorageTest : public BuildingsTest::BuildingsTest {
protected:
    void SetUp() override {
        BuildingsTest::SetUp();
        BuildScene();
    }
    // A new start of the game on the same data folder (SetUp builds the scene again).
    void NextRun() { Restart(); }
    // Runs at the first start and again after each restart, and sets character, storage and door
    // to the new objects. The character appears away from the zones, so the garage starts with
    // nobody in it.
    void BuildScene() {
        character = Spawn(kAway);
        Engine::GameObject* garage =
            Engine::Instantiate(*Engine::Template::FromJson(Engine::Json::parse(kGarageJson)), kGarage,
                                Engine::Quaternion::identity());
        storage = garage->GetComponent<VehicleStorage>();
        door = garage->GetComponent<GarageDoorRotated>();
        Frames(2);
    }

    // Drives the car in (the player at the wheel), gets out beside it and walks away.
    FakeCar* ParkAndWalkOut() {
        FakeCar* car = Car(kGarage, 90);
        Frames(5);
        // The player at the wheel counts as being in the interior, so a single car sets both
        // flags.
        EXPECT_TRUE(storage->vehicleInStorageZone);
        EXPECT_TRUE(storage->playerInStorageZone);
        // From here on the player no longer drives the car, so the character's own position
        // decides whether the player is inside.
        car->driverType = "Ai";
        MoveTo(character, kGarage + Vector3{0, 0, 2.3f});
        Frames(5);
        // No frame runs after this move, so the door's reaction is left to the caller. The
        // returned car is still alive at this point but goes away once it is stored, which is why
        // callers put it in a handle at once.
        MoveTo(character, kAway);
        return car;
    }
    void RunUntilClosed() {
        // A whole closing takes 92 / 20 = 4.6 s, 276 frames at 60 a second. Even a full opening
        // followed by a full closing is 552 frames, well under the limit.
        ASSERT_TRUE(runtime->RunUntil([&] { return door->isClosed; }, 700));
        // A few frames more give the garage time to store the parked car and remove it after the
        // door has shut.
        Frames(3);
    }
    static std::vector<FakeCar*> Cars() {
        std::vector<FakeCar*> cars;
        Engine::World::Current().ForEachObject([&](Engine::GameObject* g) {
            // An object marked for destruction can still turn up in the walk, so it is left out
            // and only cars that stay are counted.
            if (auto* car = g->GetComponent<FakeCar>(); car && !g->IsDestroyPending()) cars.push_back(car);
        });
        return cars;
    }
    static std::string FileText() {
        std::string text;
        // A failed read marks the test as failed but does not stop it, and the caller then gets
        // whatever text there is.
        EXPECT_TRUE(FileStorage::ReadString(kFile, text));
        return text;
    }

    const Vector3 kAway{-10, 0, 0};
    const Vector3 kApproach = kGarage + Vector3{7.5f, 0, 0};
    PlayerCharacter* character = nullptr;
    VehicleStorage* storage = nullptr;
    GarageDoorRotated* door = nullptr;
};

}  // namespace

TEST_F(VehicleStorageTest, ALineHoldsTheNameAndTwoVectorsInAnyOrderAndNumberForm) {
    struct Case {
        const char* what;
        std::string line;
        bool ok;
        Vector3 position;
        Vector3 angles;
    };
    // The separator is a single character. Added to a string literal it would move the pointer
    // instead of joining text, so it is made into a string first.
    const std::string us(1, VehicleStorage::kSeparator);
    const Case cases[] = {
        {"as written",
         VehicleStorage::ComposeLine("Sedan", {10, 0.7f, 20}, {0, 90, 359.5f}),
         true,
         {10, 0.7f, 20},
         {0, 90, 359.5f}},
        {"members in any order, integers and exponents",
         "Sedan" + us + R"({"z":2e1,"x":10,"y":-0.5})" + us + R"({"y":90.0,"z":0,"x":1E0})",
         true,
         {10, -0.5f, 20},
         {1, 90, 0}},
        {"extra members and spaces",
         "Sedan" + us + R"( { "x" : 1 , "y" : 2 , "z" : 3 , "w" : 9 } )" + us + R"({"x":0,"y":0,"z":0})",
         true,
         {1, 2, 3},
         {0, 0, 0}},
        {"two fields", "Sedan" + us + R"({"x":1,"y":2,"z":3})", false, {}, {}},
        {"one field", "Sedan", false, {}, {}},
        {"empty", "", false, {}, {}},
        {"no name", us + R"({"x":1,"y":2,"z":3})" + us + R"({"x":1,"y":2,"z":3})", false, {}, {}},
        {"a member missing",
         "Sedan" + us + R"({"x":1,"y":2})" + us + R"({"x":1,"y":2,"z":3})",
         false,
         {},
         {}},
        {"a member not a number",
         "Sedan" + us + R"({"x":1,"y":"2","z":3})" + us + R"({"x":1,"y":2,"z":3})",
         false,
         {},
         {}},
        {"an array, not an object", "Sedan" + us + "[1,2,3]" + us + R"({"x":1,"y":2,"z":3})", false, {}, {}},
        {"garbage angles", "Sedan" + us + R"({"x":1,"y":2,"z":3})" + us + "{\"x\":1,", false, {}, {}},
        {"a number past any world",
         "Sedan" + us + R"({"x":1e300,"y":2,"z":3})" + us + R"({"x":1,"y":2,"z":3})",
         false,
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // These starting values match no expected result, so a parse that reports success without
        // writing its outputs is noticed. After a refused line only the name has to be untouched.
        std::string name = "unchanged";
        Vector3 position{-1, -1, -1}, angles{-2, -2, -2};
        EXPECT_EQ(VehicleStorage::ParseLine(c.line, name, position, angles), c.ok);
        if (c.ok) {
            EXPECT_EQ(name, "Sedan");
            EXPECT_NEAR(Vector3::Distance(position, c.position), 0, 1e-5f);
            EXPECT_NEAR(Vector3::Distance(angles, c.angles), 0, 1e-4f);
        } else {
            EXPECT_EQ(name, "unchanged");
        }
    }
}

TEST_F(VehicleStorageTest, TheDoorShutsOnTheParkedCarWhichIsStoredAndComesBackOnceAtItsPose) {
    // With no file at the start, the text read further down can only have been written in this
    // test.
    ASSERT_FALSE(FileStorage::FileExists(kFile));
    // The handle turns empty when the object is destroyed, whereas a plain pointer would be left
    // dangling and could not be tested.
    Engine::Handle<Engine::GameObject> parked(ParkAndWalkOut()->gameObject());
    RunUntilClosed();
    EXPECT_FALSE(parked);
    std::string name;
    Vector3 position, angles;
    const std::string text = FileText();
    ASSERT_TRUE(VehicleStorage::ParseLine(text, name, position, angles)) << text;
    // Two separators mean three fields: the name, the position and the angles.
    EXPECT_EQ(std::count(text.begin(), text.end(), VehicleStorage::kSeparator), 2);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(name, "Sedan");
    EXPECT_NEAR(position.x, 10, 0.05f);
    // The car's origin lies half its height above the ground it rests on.
    EXPECT_NEAR(position.y, kCarHalfHeight, 0.05f);
    EXPECT_NEAR(position.z, 20, 0.05f);
    EXPECT_NEAR(angles.y, 90, 0.5f);
    // Each angle is stored in the range from 0 up to but not including 360, so a slight tilt the
    // other way is written as something like 359.9 and not as a negative number.
    for (float a : {angles.x, angles.y, angles.z}) {
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, 360.0f);
    }
    // The name of the stored car is kept although no vehicle object remains, since the name is
    // what a later restore starts from.
    EXPECT_EQ(storage->Describe(), "Garage_01 door=0 closed parked=false name=Sedan vehicle=none");

    struct Case {
        const char* what;
        bool interiorBeforeTheTemplate;
    };
    const Case cases[] = {{"the approach", false},
                          {"the approach, then the interior before the template arrives", true}};
    // No car is parked again between the two cases. The second one restores from the same file,
    // which also shows that the first restore did not use it up.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NextRun();
        // The name is known right after the start, before anyone comes near; only the car itself
        // waits for the approach.
        EXPECT_EQ(storage->vehicleName, "Sedan");
        MoveTo(character, kApproach);
        Frames(1);
        ASSERT_TRUE(door->isOpening);
        if (c.interiorBeforeTheTemplate) {
            // The restore must still be under way here, otherwise entering the interior would come
            // too late to disturb it and the case would prove nothing.
            ASSERT_TRUE(storage->restoring());
            MoveTo(character, kGarage + Vector3{0, 0, 2.3f});
            Frames(1);
            EXPECT_TRUE(storage->playerInStorageZone);
        }
        ASSERT_TRUE(runtime->RunUntil([&] { return !storage->restoring(); }, 100));
        const std::vector<FakeCar*> cars = Cars();
        ASSERT_EQ(cars.size(), 1u);
        const Engine::Transform* t = cars[0]->transform();
        EXPECT_NEAR(Vector3::Distance(t->position(), position), 0, 0.01f);
        EXPECT_NEAR(t->eulerAngles().y, angles.y, 0.1f);
        // Further frames with the restored car in the parking zone would bring out a second copy,
        // had its arrival or the open door started another restore.
        Frames(10);
        EXPECT_EQ(Cars().size(), 1u);
        EXPECT_TRUE(storage->vehicleInStorageZone);
        // The garage has to hold the very car it brought back, so that the next closing of the
        // door stores that one.
        EXPECT_EQ(storage->vehicleObject.Get(), cars[0]->gameObject());
        // The file is kept: the next start brings the car back again.
        EXPECT_TRUE(FileStorage::FileExists(kFile));
    }
}

TEST_F(VehicleStorageTest, AFileThatIsNoStoredVehicleRestoresNothing) {
    const std::string us(1, VehicleStorage::kSeparator);
    // The last case gives its length explicitly, because as a plain C string it would end at its
    // leading zero byte and be empty.
    const std::string cases[] = {
        "Sedan",
        "Sedan" + us + R"({"x":1,"y":2,"z":3})",
        "Sedan" + us + "not json" + us + R"({"x":0,"y":90,"z":0})",
        "Sedan" + us + R"({"x":1,"y":2,"z":3})" + us + R"({"x":0,"y":"ninety","z":0})",
        std::string("\x00\xff\x1f\x1f", 4),
    };
    for (const std::string& line : cases) {
        SCOPED_TRACE(line);
        // The folder is made first, so that the write does not depend on a garage having created
        // it.
        FileStorage::CreateDirectory(VehicleStorage::kFolder);
        ASSERT_TRUE(FileStorage::SaveString(kFile, line));
        // The garage takes in the stored line when it starts, so a file written by hand is noticed
        // only after a restart.
        NextRun();
        EXPECT_EQ(storage->vehicleName, "");
        MoveTo(character, kApproach);
        // 20 frames leave time for a restore to show itself, while the door is still far from the
        // 276 frames a whole opening needs.
        Frames(20);
        EXPECT_TRUE(door->isOpening);
        EXPECT_FALSE(storage->restoring());
        EXPECT_TRUE(Cars().empty());
    }
}

TEST_F(VehicleStorageTest, AFailedWriteKeepsTheCarInTheGarage) {
    // A folder where the file should be: the write cannot replace it.
    ASSERT_TRUE(FileStorage::CreateDirectory(kFile));
    Engine::Handle<Engine::GameObject> parked(ParkAndWalkOut()->gameObject());
    RunUntilClosed();
    Frames(10);
    // The car may be removed only after its line has reached the file. Without this order a failed
    // write would lose the vehicle.
    EXPECT_TRUE(parked);
    EXPECT_EQ(Cars().size(), 1u);
    EXPECT_TRUE(storage->vehicleInStorageZone);
    // Asked directly, the save reports the failure too, since the folder still stands in the
    // file's place.
    EXPECT_FALSE(storage->SaveStoredVehicle());
}

TEST_F(VehicleStorageTest, TheDoorAndLightFollowThePlayerAndTheApproach) {
    Engine::Light* light = Engine::GameObject::Find("Lamp")->GetComponent<Engine::Light>();
    EXPECT_FALSE(light->enabled());
    struct Step {
        const char* what;
        Vector3 at;
        bool open;
    };
    // The steps run in order on one garage. Going from the approach to the interior must keep the
    // door open, and only leaving both zones shuts it.
    const Step steps[] = {
        {"on the approach", kApproach, true},
        {"inside on foot", kGarage + Vector3{0, 0, 2.3f}, true},
        {"walked away", kAway, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        MoveTo(character, s.at);
        // Three frames are enough because the commands show in the flags at once; a door on its
        // way up already counts as open below, and one on its way down as shut.
        Frames(3);
        EXPECT_EQ(light->enabled(), s.open);
        EXPECT_EQ(door->isOpening || door->isOpen, s.open);
    }
    // Nothing stored, nothing parked: opening restores nothing.
    EXPECT_TRUE(Cars().empty());
    // Closing an empty garage must not leave a file behind, or the next start would try to restore
    // a car from it.
    EXPECT_FALSE(FileStorage::FileExists(kFile));
}
