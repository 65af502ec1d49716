/*
 * Builds objects from JSON templates and scene documents, and checks that every described value,
 * child and cross-reference arrives. Two test components list their fields in Reflect and are
 * registered under a type name, which is what the JSON uses to ask for them. One shared
 * description, kCar, goes through Instantiate, and ExpectCar compares the result with it; the
 * round-trip test sends the built object through Serialize and back and applies the same check.
 * References are written as object paths and have to be resolved before Awake runs.
 */
#include "engine/data/Template.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/data/ComponentRegistry.h"
#include "tests/support/TestRuntime.h"

using namespace Engine;

namespace {

// Stored in JSON as a number, so the 1 in kCar reads as Drive.
enum class Mode { Walk, Drive };

// A plain struct, not a component: it shows that reflection also works for objects nested in a
// list.
struct Gear {
    int ratio = 1;
    std::string label;
    static void Reflect(Reflector<Gear>& r) { r.Field("ratio", &Gear::ratio).Field("label", &Gear::label); }
};

class Wheel : public Behaviour {
public:
    float radius = 0.3f;
    static void Reflect(Reflector<Wheel>& r) { r.Field("radius", &Wheel::radius); }
};

// The fields cover the kinds of value a template can hold: numbers, a flag, text, vector, colour,
// enum, a list of structs, handles to a component and to a transform, and an asset key.
class Car : public Behaviour {
public:
    float speed = 0;
    int seats = 0;
    bool armoured = false;
    std::string model;
    Vector3 offset;
    Color paint = Color::white();
    Mode mode = Mode::Walk;
    std::vector<Gear> gears;
    std::vector<Handle<Wheel>> wheels;
    Handle<Transform> seat;
    AssetRef explosion;
    bool awokeWithWheels = false;
    // Notes whether the first wheel reference was already live at this moment; checking after
    // loading could not tell early resolution from late.
    void Awake() override { awokeWithWheels = !wheels.empty() && wheels[0]; }
    static void Reflect(Reflector<Car>& r) {
        r.Field("speed", &Car::speed)
            .Field("seats", &Car::seats)
            .Field("armoured", &Car::armoured)
            .Field("model", &Car::model)
            .Field("offset", &Car::offset)
            .Field("paint", &Car::paint)
            .Field("mode", &Car::mode)
            .Field("gears", &Car::gears)
            .Field("wheels", &Car::wheels)
            .Field("seat", &Car::seat)
            .Field("explosion", &Car::explosion);
    }
};

}  // namespace

// These strings must match "type" in the JSON below; a name that is not registered is logged and
// its component left out.
TOLVARAN_COMPONENT(Wheel, "TestWheel");
TOLVARAN_COMPONENT(Car, "TestCar");

namespace {

// Reference paths start at the root's own name, as in "Car/Wheels/FL". The second wheel is
// disabled and the seat inactive, so the references must also reach objects that are switched off.
const char* kCar = R"({
  "name": "Car", "tag": "Vehicle", "layer": 9, "position": [1, 2, 3], "rotation": [0, 90, 0],
  "components": [{"type": "TestCar", "speed": 12.5, "seats": 4, "armoured": true, "model": "sedan",
                  "offset": [0, 1, 0], "paint": [1, 0, 0, 1], "mode": 1,
                  "gears": [{"ratio": 3, "label": "low"}, {"ratio": 1, "label": "high"}],
                  "wheels": ["Car/Wheels/FL", "Car/Wheels/FR"], "seat": "Car/Seat", "explosion": "fx/boom"}],
  "children": [
    {"name": "Wheels", "children": [
      {"name": "FL", "position": [-1, 0, 1], "components": [{"type": "TestWheel", "radius": 0.4}]},
      {"name": "FR", "position": [1, 0, 1], "components": [{"type": "TestWheel", "enabled": false}]}]},
    {"name": "Seat", "active": false}
  ]})";

class TemplateData : public TestSupport::RuntimeTest {};

// The ASSERT macros return from this function only, which is why it returns void; a caller would
// carry on after a failure here.
void ExpectCar(GameObject* go) {
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->tag, "Vehicle");
    EXPECT_EQ(go->layer, 9);
    EXPECT_EQ(go->transform()->position(), Vector3(1, 2, 3));
    EXPECT_EQ(go->transform()->forward(), Vector3::right());
    auto* car = go->GetComponent<Car>();
    ASSERT_NE(car, nullptr);
    EXPECT_FLOAT_EQ(car->speed, 12.5f);
    EXPECT_EQ(car->seats, 4);
    EXPECT_TRUE(car->armoured);
    EXPECT_EQ(car->model, "sedan");
    EXPECT_EQ(car->offset, Vector3(0, 1, 0));
    EXPECT_EQ(car->paint, Color::red());
    EXPECT_EQ(car->mode, Mode::Drive);
    ASSERT_EQ(car->gears.size(), 2u);
    EXPECT_EQ(car->gears[0].ratio, 3);
    EXPECT_EQ(car->gears[1].label, "high");
    ASSERT_EQ(car->wheels.size(), 2u);
    // Looked up below this very object, so a copy whose handles still pointed at the original's
    // wheels would fail.
    EXPECT_EQ(car->wheels[0].Get(), go->transform()->Find("Wheels/FL")->gameObject()->GetComponent<Wheel>());
    EXPECT_FLOAT_EQ(car->wheels[0]->radius, 0.4f);
    EXPECT_FALSE(car->wheels[1]->enabled());
    EXPECT_EQ(car->seat.Get(), go->transform()->Find("Seat"));
    EXPECT_FALSE(car->seat->gameObject()->activeSelf());
    EXPECT_EQ(car->explosion.key, "fx/boom");
    EXPECT_TRUE(car->awokeWithWheels);  // references resolve before Awake
}

}  // namespace

TEST_F(TemplateData, InstantiateBuildsTheWholeDescription) {
    auto t = Template::FromJson(Json::parse(kCar));
    ExpectCar(Instantiate(*t));
}

TEST_F(TemplateData, RoundTripThroughJson) {
    auto t = Template::FromJson(Json::parse(kCar));
    GameObject* original = Instantiate(*t);
    Json saved = Serialize(original);
    // Going through dump and parse checks the written text, not just the in-memory document.
    auto again = Template::FromJson(Json::parse(saved.dump()));
    GameObject* copy = Instantiate(*again);
    ExpectCar(copy);
    EXPECT_NE(copy->GetComponent<Car>()->wheels[0].Get(), original->GetComponent<Car>()->wheels[0].Get());
    // Saving the copy must give the same document again, so nothing is lost or altered by a second
    // pass.
    EXPECT_EQ(Serialize(copy), saved);
}

TEST_F(TemplateData, InstantiateAtAPoseAndUnderAParent) {
    auto t = Template::FromJson(Json::parse(kCar));
    auto* parent = GameObject::Create("parent");
    parent->transform()->SetPosition({10, 0, 0});
    GameObject* go = Instantiate(*t, Vector3(0, 0, 5), Quaternion::identity(), parent->transform());
    EXPECT_EQ(go->transform()->parent(), parent->transform());
    // The pose passed in is a world pose: with the parent at x = 10 the object still ends up at x
    // = 0, so its local x has to be -10.
    EXPECT_EQ(go->transform()->position(), Vector3(0, 0, 5));
}

TEST_F(TemplateData, UnknownTypesAndMissingReferencesAreLoggedNotFatal) {
    ScopedLogCapture capture;
    // Three separate mistakes in one template: an unregistered type, a path to nothing and text
    // where a number belongs. The second component must still be added after the first one fails.
    auto t = Template::FromJson(Json::parse(R"({"name": "X", "components": [{"type": "NoSuchThing"},
        {"type": "TestCar", "seat": "X/Missing", "speed": "fast"}]})"));
    GameObject* go = Instantiate(*t);
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(capture.Contains("NoSuchThing"));
    EXPECT_TRUE(capture.Contains("X/Missing"));
    EXPECT_FALSE(go->GetComponent<Car>()->seat);
    // The unreadable value leaves the field at its default of 0.
    EXPECT_FLOAT_EQ(go->GetComponent<Car>()->speed, 0.0f);
}

TEST_F(TemplateData, SceneFilesBuildEveryRootBeforeActivating) {
    Scene* scene = SceneManager::GetActiveScene();
    if (!scene) scene = GameObject::Create("seed")->scene();
    // A points at B, which comes later in the list, so this works only if both roots exist before
    // A's references are resolved and its Awake runs.
    Json doc = Json::parse(R"({"objects": [
        {"name": "A", "components": [{"type": "TestCar", "wheels": ["B"]}]},
        {"name": "B", "components": [{"type": "TestWheel"}]}]})");
    ASSERT_TRUE(LoadSceneContent(doc, *scene));
    auto* car = GameObject::Find("A")->GetComponent<Car>();
    EXPECT_TRUE(car->awokeWithWheels);  // a reference to a later root resolves too
}
