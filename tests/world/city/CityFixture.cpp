/*
 * Turns the generated scene file into plain lists that tests can loop over, and turns those lists
 * back into live objects. City::Get parses the JSON on first use and keeps the result for the
 * whole process. CityTest::Instantiate then takes one fragment's elements, resolves each through
 * the shared catalogue and places its template, and DestroyAll removes them again. A missing file,
 * catalogue entry or template throws with the path or reason, so a test never goes on with a gap.
 */
#include "tests/world/city/CityFixture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "engine/assets/ResourceLocator.h"
#include "engine/core/World.h"
#include "engine/data/Template.h"
#include "engine/physics/Physics.h"

namespace CityTests {

namespace {

Engine::Json ReadJson(const std::string& relative) {
    const std::string path = Engine::ContentPath(relative);
    std::ifstream in(path);
    if (!in) throw std::runtime_error("the build did not write " + path);
    return Engine::Json::parse(in);
}

Engine::Vector3 Vec(const Engine::Json& j) {
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// The catalogue is opened on first use and shared by later calls. If opening throws, the static
// stays uninitialised and the next call tries again.
const Engine::ResourceLocator& Catalogue() {
    static std::shared_ptr<Engine::ResourceLocator> locator = [] {
        std::string error;
        std::vector<std::string> notes;
        auto l = Engine::ResourceLocator::FromCatalogFile(Engine::ContentPath("catalog.json"), error, notes,
                                                          {Engine::GeneratedContentPath("")});
        if (!l) throw std::runtime_error(error);
        return l;
    }();
    return *locator;
}

}  // namespace

const City& City::Get() {
    static const City city = [] {
        City c;
        c.scene = ReadJson("scenes/NewCity.json");
        // Fragments may sit under grouping objects; those stay at the origin.
        std::vector<const Engine::Json*> open;
        for (const Engine::Json& o : c.scene.at("objects")) open.push_back(&o);
        // The open list is a stack, so objects are visited from the last root to the first and
        // fragments do not come out in file order. Its pointers lead into c.scene, which must not
        // change during the walk.
        while (!open.empty()) {
            const Engine::Json& o = *open.back();
            open.pop_back();
            if (o.contains("children"))
                for (const Engine::Json& child : o.at("children")) open.push_back(&child);
            for (const Engine::Json& comp : o.value("components", Engine::Json::array())) {
                if (comp.value("type", "") != "MapFragment") continue;
                Fragment f;
                f.name = o.value("name", "");
                f.position = Vec(o.at("position"));
                f.active = o.value("active", true);
                f.safeSpawnOffset = Vec(comp.at("safeSpawnPosition"));
                // Elements of all layers go into one list, each with its layer number, which
                // Instantiate uses to filter.
                for (const Engine::Json& layer : comp.at("elementLayers"))
                    for (const Engine::Json& e : layer.at("elements")) {
                        const Engine::Json& r = e.at("rotation");
                        f.elements.push_back({e.at("prefabPath"), Vec(e.at("position")),
                                              Engine::Quaternion::Euler(r[0], r[1], r[2]),
                                              layer.at("detailLayer").get<int>()});
                    }
                c.fragments.push_back(f);
            }
        }
        // Only root objects are searched here, so a manager under a grouping object would leave
        // teleportPoints or waypoints empty.
        for (const Engine::Json& o : c.scene.at("objects"))
            for (const Engine::Json& comp : o.value("components", Engine::Json::array())) {
                if (comp.value("type", "") == "TeleportManager")
                    for (const Engine::Json& p : comp.at("teleportationPoints"))
                        c.teleportPoints.push_back({p.at("name"), Vec(p.at("position"))});
                if (comp.value("type", "") == "NavigationManager") c.waypoints = comp;
            }
        // The range starts inverted so that the first fragment replaces both ends.
        c.cellMin = 1 << 30;
        c.cellMax = -(1 << 30);
        for (const Fragment& f : c.fragments) {
            // Cells are 100 wide and centred on multiples of 100: x = 149 rounds to cell 1 and x =
            // -60 to cell -1. Both axes feed the same range.
            const int x = static_cast<int>(std::lround(f.position.x / 100)),
                      z = static_cast<int>(std::lround(f.position.z / 100));
            c.cellMin = std::min({c.cellMin, x, z});
            c.cellMax = std::max({c.cellMax, x, z});
        }
        return c;
    }();
    return city;
}

std::vector<Engine::GameObject*> CityTest::Instantiate(const Fragment& f, int maxLayer) {
    std::vector<Engine::GameObject*> out;
    for (const Element& e : f.elements) {
        if (e.layer > maxLayer) continue;
        Engine::ResourceLocation location;
        if (!Catalogue().Locate(kAddressPrefix + e.prefabPath + ".prefab", "GameObject", &location))
            throw std::runtime_error("not in the catalogue: " + e.prefabPath);
        // Templates are kept by path across tests. A failed load leaves a null entry, so a later
        // call loads it again.
        static std::map<std::string, std::shared_ptr<Engine::Template>> cache;
        auto& t = cache[location.path];
        if (!t) t = Engine::Template::LoadFile(location.path);
        if (!t) throw std::runtime_error("does not load: " + location.path);
        out.push_back(Engine::Instantiate(*t, e.position, e.rotation));
    }
    Engine::Physics::SyncTransforms();
    return out;
}

// Also empties the caller's list, so no pointer to a destroyed object stays in it.
void CityTest::DestroyAll(std::vector<Engine::GameObject*>& objects) {
    for (Engine::GameObject* go : objects) Engine::Object::Destroy(go);
    objects.clear();
    Frames(1);
}

}  // namespace CityTests
