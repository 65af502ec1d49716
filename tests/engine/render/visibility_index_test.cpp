// The spatial index against the plain scan of every renderer: the same renderers in the same order, from a
// table of camera poses, and again after renderers move, change mesh or layer, are switched off and on, or
// get their mesh late.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/TestRuntime.h"

using namespace Engine;

namespace {

struct Pose {
    const char* name;
    Vector3 position, euler;
    float fieldOfView, farClip;
};

const Pose kPoses[] = {
    {"StreetLevelNorth", {0, 2, 0}, {0, 0, 0}, 60, 150},
    {"StreetLevelSouthWest", {30, 2, 40}, {5, 225, 0}, 60, 150},
    {"HighAboveLookingDown", {0, 120, 0}, {90, 0, 0}, 60, 300},
    {"TiltedAndRolled", {-50, 10, -20}, {20, 70, 35}, 45, 200},
    {"NarrowLens", {100, 3, -100}, {0, 315, 0}, 10, 400},
    {"WideLens", {0, 5, 0}, {10, 180, 0}, 120, 80},
    {"OutsideTheFieldLookingIn", {-400, 20, 0}, {5, 90, 0}, 60, 500},
    {"OutsideTheFieldLookingAway", {-400, 20, 0}, {0, 270, 0}, 60, 500},
    {"ShortFarPlane", {10, 1, 10}, {0, 30, 0}, 60, 5},
    {"OnACellCorner", {64, 1, 64}, {0, 45, 0}, 60, 100},
};

class VisibilityIndexTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        camera = GameObject::Create("Camera")->AddComponent<Camera>();
        // 30 x 30 boxes 10 apart; every seventh is tall, every eleventh is wider than a cell, every 13th sits
        // on layer 3, and a row of parents carries children.
        for (int i = 0; i < 900; ++i) {
            GameObject* go = GameObject::Create("Box" + std::to_string(i));
            go->transform()->SetPosition({(i % 30 - 15) * 10.0f + 0.5f, 0.5f, (i / 30 - 15) * 10.0f + 0.5f});
            if (i % 7 == 0) go->transform()->SetLocalScale({1, 12, 1});
            if (i % 11 == 0) go->transform()->SetLocalScale({40, 1, 3});
            if (i % 13 == 0) go->layer = 3;
            go->AddComponent<MeshFilter>()->mesh =
                Mesh::Primitive(i % 2 ? PrimitiveType::Box : PrimitiveType::Sphere);
            renderers.push_back(go->AddComponent<MeshRenderer>());
        }
        for (int i = 0; i < 20; ++i) {
            GameObject* parent = GameObject::Create("Parent" + std::to_string(i));
            parent->transform()->SetPosition({i * 12.0f - 120, 0, 160});
            parents.push_back(parent);
            GameObject* child = GameObject::Create("Child" + std::to_string(i), parent->transform());
            child->transform()->SetLocalPosition({0, 1, 2});
            child->AddComponent<MeshFilter>()->mesh = Mesh::Primitive(PrimitiveType::Box);
            child->AddComponent<MeshRenderer>();
        }
        camera->layerCullDistances[3] = 60;
    }

    void Place(const Pose& p) {
        camera->transform()->SetPosition(p.position);
        camera->transform()->SetEulerAngles(p.euler);
        camera->fieldOfView = p.fieldOfView;
        camera->farClipPlane = p.farClip;
    }

    // Both ways, for every pose; returns how many poses saw anything.
    int ExpectSameAsScan(const char* when) {
        int seeing = 0;
        for (const Pose& p : kPoses) {
            SCOPED_TRACE(std::string(when) + " / " + p.name);
            Place(p);
            std::vector<MeshRenderer*> indexed, scanned;
            RenderSystem::Current()->CollectVisible(*camera, indexed);
            RenderSystem::Current()->CollectVisibleByScan(*camera, scanned);
            EXPECT_EQ(indexed, scanned);
            if (!scanned.empty()) ++seeing;
        }
        return seeing;
    }

    Camera* camera = nullptr;
    std::vector<MeshRenderer*> renderers;
    std::vector<GameObject*> parents;
};

TEST_F(VisibilityIndexTest, FindsWhatTheScanFindsFromEveryPose) {
    // Most poses see something, so the comparison is not of empty sets.
    EXPECT_GE(ExpectSameAsScan("as built"), 8);
}

TEST_F(VisibilityIndexTest, FollowsMovesMeshesLayersAndSwitches) {
    ExpectSameAsScan("as built");
    // Moves across cells, a parent carrying its child, a renderer growing wider than a cell.
    for (int i = 0; i < 900; i += 9) renderers[i]->transform()->Translate({37, 0, -53}, Space::World);
    for (GameObject* p : parents)
        p->transform()->SetPosition(p->transform()->position() + Vector3{-30, 0, -170});
    renderers[5]->transform()->SetLocalScale({90, 1, 1});
    ExpectSameAsScan("after moves");

    // A bigger mesh swapped in, a mesh edited in place, a layer changed, one switched off, one with no mesh.
    const auto box = Mesh::Primitive(PrimitiveType::Box);
    auto big = Mesh::Create();
    std::vector<Vector3> vertices = box->vertices();
    for (Vector3& v : vertices) v = v * 30.0f;
    big->SetVertices(vertices);
    big->SetTriangles(box->triangles());
    big->RecalculateBounds();
    for (int i = 1; i < 900; i += 50) renderers[i]->filter()->mesh = big;
    renderers[3]->gameObject()->layer = 3;
    renderers[4]->SetEnabled(false);
    renderers[6]->filter()->mesh.reset();
    ExpectSameAsScan("after mesh and layer changes");
    for (Vector3& v : vertices) v = v * 0.1f;
    big->SetVertices(vertices);
    big->RecalculateBounds();
    renderers[4]->SetEnabled(true);
    renderers[6]->filter()->mesh = Mesh::Primitive(PrimitiveType::Sphere);
    ExpectSameAsScan("after edits and switching back on");

    // A renderer whose mesh arrives after it is enabled, and one removed.
    GameObject* late = GameObject::Create("Late");
    late->transform()->SetPosition({0, 1, 20});
    auto* lateRenderer = late->AddComponent<MeshRenderer>();
    ExpectSameAsScan("before the late mesh");
    late->AddComponent<MeshFilter>()->mesh = Mesh::Primitive(PrimitiveType::Box);
    ExpectSameAsScan("after the late mesh");
    Place(kPoses[0]);
    std::vector<MeshRenderer*> seen;
    RenderSystem::Current()->CollectVisible(*camera, seen);
    EXPECT_NE(std::find(seen.begin(), seen.end(), lateRenderer), seen.end());
    GameObject::Destroy(renderers[10]->gameObject());
    Frames(1);
    ExpectSameAsScan("after a destroy");
}

}  // namespace
