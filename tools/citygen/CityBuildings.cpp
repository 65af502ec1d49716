/*
 * Builds the scene descriptions of repair stations, healing stations and garages, together with
 * the named points around each garage. Each building is a JSON object with meshes, colliders and
 * triggers as children, and its components refer to those children by paths that start with the
 * building's name. A child's name and the path that mentions it must therefore change together.
 * Both entry points take positions from the same site function and append to the caller's array,
 * so points and garages line up as long as they receive the same layout and function.
 */
#include "CityBuildings.h"

namespace CityGen {

namespace {

// The garage, in its own frame: the door faces +X. The parking space and the interior lie under the roof;
// the interior reaches the exit points beside a parked car (1.8 to each side); the approach lies in front
// of the door. Every trigger stays clear of the ground and of the walls, which would otherwise occupy it.
constexpr double kHalfLength = 4, kHalfWidth = 3, kWallHeight = 3, kWall = 0.4;
// The approach trigger is 5 long, so a centre of 7.5 makes it run from 5 to 10, in front of the
// door at about 4.1. The outside point at 15 lies beyond it.
constexpr double kApproachCentre = 7.5, kOutside = 15, kPointHeight = 0.5;
// The parked vehicle stands south of the garage, out of the approach, along the garage's length.
constexpr double kParkedOffset = -9, kParkedHeight = 0.05, kParkedYaw = 90;

const Vec3 kGarageWalls{0.62, 0.6, 0.58}, kGarageRoof{0.3, 0.3, 0.33}, kDoor{0.52, 0.56, 0.62},
    kFloor{0.45, 0.45, 0.47}, kPost{0.24, 0.26, 0.3}, kRepairPad{0.85, 0.62, 0.2}, kHealing{0.9, 0.92, 0.95},
    kCross{0.8, 0.12, 0.12};

// Takes its own copy, so the caller's object stays unchanged, and appends to the components that
// are already there.
Json WithCollider(Json o) {
    o["components"].push_back(Json{{"type", "BoxCollider"}, {"size", V(1, 1, 1)}});
    return o;
}

// A flag is written only when it is set, so passing false for both leaves the trigger without
// either restriction key.
Json Trigger(const std::string& name, Vec3 centre, Vec3 size, bool playerOnly, bool vehicleOnly) {
    Json trigger{{"type", "TriggerCollider"}};
    if (playerOnly) trigger["onlyPlayerCharacter"] = true;
    if (vehicleOnly) trigger["onlyVehicle"] = true;
    return Json{
        {"name", name},
        {"position", V(centre)},
        {"components",
         Json::array({Json{{"type", "BoxCollider"}, {"size", V(size)}, {"isTrigger", true}}, trigger})}};
}

Json Visible() {
    return Json{{"type", "MapFragmentVisibilityHelper"}};
}

Json RepairStation(const Station& s, Vec3 at) {
    Json children = Json::array();
    children.push_back(MeshObject("Pad", "Plane", {0, 0.02, 0}, {0.7, 1, 0.9}, kRepairPad));
    children.push_back(WithCollider(MeshObject("Canopy", "Box", {0, 4.2, 0}, {7.4, 0.25, 9.4}, kGarageRoof)));
    // Numbers the posts so their names stay distinct: Post1 and Post2 stand at x = -3.5, Post3 and
    // Post4 at x = 3.5, with the negative z first in each pair.
    int n = 0;
    for (double x : {-3.5, 3.5})
        for (double z : {-4.5, 4.5})
            children.push_back(WithCollider(
                MeshObject("Post" + std::to_string(++n), "Box", {x, 2.05, z}, {0.25, 4.1, 0.25}, kPost)));
    // Reaches from 0.2 to 2.4 in height, and 3 by 4 out from the centre. That keeps it off the
    // ground, below the canopy and inside the posts, whose inner faces are at 3.375 and 4.375.
    children.push_back(Trigger("Bay", {0, 1.3, 0}, {6, 2.2, 8}, false, true));
    return Json{{"name", s.name},
                {"position", V(at)},
                {"components", Json::array({Json{{"type", "CarRepair"},
                                                 {"repairTriggerCollider", s.name + "/Bay"},
                                                 {"repairCostPerDamage", s.price}},
                                            Visible()})},
                {"children", children}};
}

Json HealingStation(const Station& s, Vec3 at) {
    Json children = Json::array();
    children.push_back(WithCollider(MeshObject("Kiosk", "Box", {0, 1.2, -2.5}, {2.4, 2.4, 1.2}, kHealing)));
    // The kiosk's front face is at z = -1.9 and the cross is 0.05 deep around -1.88, so it sticks
    // out slightly instead of sharing the face's plane. Both bars go without a collider.
    children.push_back(MeshObject("Cross", "Box", {0, 1.6, -1.88}, {0.9, 0.3, 0.05}, kCross, "", {}, false));
    children.push_back(
        MeshObject("CrossUp", "Box", {0, 1.6, -1.88}, {0.3, 0.9, 0.05}, kCross, "", {}, false));
    // Ends at z = -1.5, in front of the kiosk, so the solid box does not reach into the trigger.
    children.push_back(Trigger("Post", {0, 1.2, 0}, {3, 2, 3}, true, false));
    return Json{{"name", s.name},
                {"position", V(at)},
                {"components", Json::array({Json{{"type", "CharacterHealing"},
                                                 {"healTriggerCollider", s.name + "/Post"},
                                                 {"costPerHealth", s.price}},
                                            Visible()})},
                {"children", children}};
}

Json GarageObject(const Garage& g, Vec3 at) {
    const double length = 2 * kHalfLength, width = 2 * kHalfWidth;
    Json children = Json::array();
    // The plane's scale is a tenth of the wanted size, 0.8 by 0.6 here, whereas the boxes below
    // take their full measures.
    children.push_back(MeshObject("Floor", "Plane", {0, 0.02, 0}, {length / 10, 1, width / 10}, kFloor));
    // The centre lies half the roof's thickness above the walls, so its underside rests on their
    // tops at height 3.
    children.push_back(WithCollider(MeshObject("Roof", "Box", {0, kWallHeight + 0.1, 0},
                                               {length + kWall, 0.2, width + 2 * kWall}, kGarageRoof)));
    // Half a wall's thickness is added to the offset, so the inner face lies exactly at the half
    // width of 3 and the inside keeps its full size.
    children.push_back(
        WithCollider(MeshObject("WallNorth", "Box", {0, kWallHeight / 2, kHalfWidth + kWall / 2},
                                {length + kWall, kWallHeight, kWall}, kGarageWalls)));
    children.push_back(
        WithCollider(MeshObject("WallSouth", "Box", {0, kWallHeight / 2, -kHalfWidth - kWall / 2},
                                {length + kWall, kWallHeight, kWall}, kGarageWalls)));
    children.push_back(
        WithCollider(MeshObject("WallBack", "Box", {-kHalfLength - kWall / 2, kWallHeight / 2, 0},
                                {kWall, kWallHeight, width + 2 * kWall}, kGarageWalls)));
    // The leaf hangs from a hinge under the roof's front edge and swings up about the garage's width.
    Json hinge{{"name", "DoorHinge"},
               {"position", V(kHalfLength + 0.1, kWallHeight, 0)},
               {"children", Json::array({MeshObject("Leaf", "Box", {0, -kWallHeight / 2, 0},
                                                    {0.08, kWallHeight - 0.05, width - 0.1}, kDoor)})}};
    // The leaf's centre is half a wall height below the hinge, so turning the hinge swings the
    // leaf around its top edge. Its height of 2.95 leaves 0.025 free above and below, so the
    // closed door clears roof and ground.
    children.push_back(hinge);
    children.push_back(Json{{"name", "Lamp"},
                            {"position", V(0, kWallHeight - 0.2, 0)},
                            {"components", Json::array({Json{{"type", "Light"},
                                                             {"color", Json::array({1, 0.9, 0.7, 1})},
                                                             {"intensity", 0.6}}})}});
    children.push_back(Trigger("Parking", {0, 1.2, 0}, {6, 2, 4}, false, true));
    // Stops 0.2 short of the walls on each side: 7.6 by 5.6 inside a room of 8 by 6.
    children.push_back(Trigger("Interior", {0, 1.2, 0}, {length - 0.4, 2, width - 0.4}, true, false));
    // Carries neither restriction, unlike the two triggers inside, which ask for a vehicle and for
    // the player.
    children.push_back(Trigger("Approach", {kApproachCentre, 1.2, 0}, {5, 2, width}, false, false));
    const std::string root = g.name + "/";
    return Json{{"name", g.name},
                {"position", V(at)},
                {"components", Json::array({Json{{"type", "GarageDoorRotated"},
                                                 {"doorObject", root + "DoorHinge"},
                                                 {"rotationAxis", V(0, 0, 1)},
                                                 {"rotationAngle", g.doorAngle},
                                                 {"rotationSpeed", g.doorSpeed}},
                                            Json{{"type", "VehicleStorage"},
                                                 {"storageId", g.name},
                                                 {"storageVehicleTriggerCollider", root + "Parking"},
                                                 {"storagePlayerTriggerCollider", root + "Interior"},
                                                 {"openDoorTriggerCollider", root + "Approach"},
                                                 {"garageDoor", g.name},
                                                 {"lightInside", root + "Lamp"}},
                                            Visible()})},
                {"children", children}};
}

}  // namespace

// Each station and garage must name a site that the layout contains, because the lookup result is
// dereferenced without a check. A garage with an empty parked name gets no vehicle.
void AddServiceBuildings(const Layout& layout, const SitePointOf& sitePoint, Json& objects) {
    for (const Station& s : layout.stations) {
        const Vec3 at = sitePoint(*layout.SiteNamed(s.site));
        // Any kind other than "repair" produces a healing station.
        objects.push_back(s.kind == "repair" ? RepairStation(s, at) : HealingStation(s, at));
    }
    for (const Garage& g : layout.garages) {
        const Vec3 at = sitePoint(*layout.SiteNamed(g.site));
        objects.push_back(GarageObject(g, at));
        // A scene object, not a cell's element: a cell coming back must not bring back a stored vehicle.
        if (!g.parkedName.empty())
            objects.push_back(Json{{"template", g.parkedTemplate},
                                   {"name", g.parkedName},
                                   {"position", V(at.x, kParkedHeight, at.z + kParkedOffset)},
                                   {"rotation", V(0, kParkedYaw, 0)},
                                   {"components", Json::array({Visible()})}});
    }
}

void AddGaragePoints(const Layout& layout, const SitePointOf& sitePoint, Json& points) {
    for (const Garage& g : layout.garages) {
        const Vec3 at = sitePoint(*layout.SiteNamed(g.site));
        const std::pair<const char*, double> spots[] = {
            {".Parking", 0}, {".Approach", kApproachCentre}, {".Outside", kOutside}};
        for (const auto& [suffix, x] : spots)
            points.push_back(Json{{"name", g.name + suffix}, {"position", V(at.x + x, kPointHeight, at.z)}});
    }
}

}  // namespace CityGen
