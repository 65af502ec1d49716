/*
 * Checks which mesh renderers are selected for a camera by calling CollectVisible directly, so the
 * results can be tested without a window or any drawing. Each test places named boxes or spheres,
 * then compares the names that come back with the expected list. The last test covers the other
 * side of a headless run: frames pass, but the render system opens no context and reports no
 * drawing.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/TestRuntime.h"

using namespace Engine;

namespace {

class CullingTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        camera = GameObject::Create("Camera")->AddComponent<Camera>();
        // A short, round far distance that the positions in the tests are chosen around.
        camera->farClipPlane = 100.0f;
    }
    MeshRenderer* Box(const std::string& name, Vector3 position, int layer = 0,
                      Vector3 scale = Vector3::one()) {
        GameObject* go = GameObject::Create(name);
        go->layer = layer;
        go->transform()->SetPosition(position);
        go->transform()->SetLocalScale(scale);
        go->AddComponent<MeshFilter>()->mesh = Mesh::Primitive(PrimitiveType::Box);
        return go->AddComponent<MeshRenderer>();
    }
    std::vector<std::string> Visible() {
        std::vector<MeshRenderer*> out;
        RenderSystem::Current()->CollectVisible(*camera, out);
        std::vector<std::string> names;
        for (MeshRenderer* r : out) names.push_back(r->gameObject()->name);
        // Sorted so that the tests do not depend on the order of collection; the expected lists
        // must therefore be alphabetical.
        std::sort(names.begin(), names.end());
        return names;
    }
    Camera* camera = nullptr;
};

TEST_F(CullingTest, ViewVolumeMaskAndLayerDistancesDecideWhatIsDrawn) {
    Box("Ahead", {0, 0, 10});
    Box("Behind", {0, 0, -10});
    Box("BeyondFar", {0, 0, 150});
    // A unit box centred at 100.4 starts at z = 99.9, just inside the far plane at 100.
    Box("Straddling", {0, 0, 100.4f});               // reaches back inside the far plane
    // 70 wide around x = 40, so it spans 5 to 75 at a depth of 10. A test of the centre alone
    // would drop it.
    Box("WideOffAxis", {40, 0, 10}, 0, {70, 1, 1});  // centre outside the view, body inside
    Box("MaskedOut", {0, 0, 10}, 5);
    Box("FarOnLayer3", {30, 0, 50}, 3);
    Box("NearOnLayer3", {0, 0, 30}, 3);
    // Clears bit 5 and leaves the other layers on.
    camera->cullingMask = ~(1 << 5);
    // Applies to layer 3 alone: the box 50 deep is cut although it is well within the far plane,
    // and the one 30 deep stays.
    camera->layerCullDistances[3] = 40.0f;
    EXPECT_EQ(Visible(), (std::vector<std::string>{"Ahead", "NearOnLayer3", "Straddling", "WideOffAxis"}));

    // Without view-volume culling, the mask and the layer distances still hold.
    RenderSystem::Current()->frustumCulling = false;
    EXPECT_EQ(Visible(), (std::vector<std::string>{"Ahead", "Behind", "BeyondFar", "NearOnLayer3",
                                                   "Straddling", "WideOffAxis"}));
}

TEST_F(CullingTest, DisabledInactiveAndMeshlessRenderersAreNotDrawn) {
    Box("Shown", {0, 0, 10});
    Box("Disabled", {0, 0, 10})->SetEnabled(false);
    Box("Inactive", {0, 0, 10})->gameObject()->SetActive(false);
    // Two different ways to have no mesh: here the filter component is absent, and below it is
    // present but holds nothing.
    GameObject::Create("NoFilter")->AddComponent<MeshRenderer>();
    MeshRenderer* emptied = Box("NoMesh", {0, 0, 10});
    emptied->GetComponent<MeshFilter>()->mesh.reset();
    EXPECT_EQ(Visible(), (std::vector<std::string>{"Shown"}));

    Object::Destroy(GameObject::Find("Shown"));
    // The destroyed object leaves the scene during this frame, not at the Destroy call.
    Frames(1);
    EXPECT_TRUE(Visible().empty());
}

TEST_F(CullingTest, ChildBoundsFollowTheHierarchy) {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform()->SetPosition({0, 0, -50});  // the parent alone sits behind the camera
    GameObject* child = GameObject::Create("Child", parent->transform());
    // World z is -50 + 60 = 10, in front of the camera, so using the local or the parent's
    // position would give a wrong answer.
    child->transform()->SetLocalPosition({0, 0, 60});
    child->AddComponent<MeshFilter>()->mesh = Mesh::Primitive(PrimitiveType::Sphere);
    MeshRenderer* r = child->AddComponent<MeshRenderer>();
    EXPECT_EQ(Visible(), (std::vector<std::string>{"Child"}));
    const Bounds b = r->bounds();
    EXPECT_NEAR(b.center.z, 10.0f, 1e-4f);
    // That puts it at 190, past the far plane at 100. The sphere's diameter of 1 grows to 4, and
    // both results must show at once, with no frame in between.
    parent->transform()->SetLocalScale({4, 4, 4});  // child now at z = -50 + 240
    EXPECT_TRUE(Visible().empty());
    EXPECT_NEAR(r->bounds().size().x, 4.0f, 1e-4f);
}

TEST_F(CullingTest, TurningTheCameraBringsObjectsIntoView) {
    // Straight to the side of the camera, at depth 0, until the camera turns toward it.
    Box("East", {20, 0, 0});
    EXPECT_TRUE(Visible().empty());
    camera->transform()->SetEulerAngles({0, 90, 0});  // a positive yaw turns +Z toward +X
    EXPECT_EQ(Visible(), (std::vector<std::string>{"East"}));
}

TEST_F(CullingTest, AHeadlessRunDrawsNothingAndOpensNoContext) {
    Box("Ahead", {0, 0, 10});
    Frames(3);
    RenderSystem* rs = RenderSystem::Current();
    EXPECT_FALSE(rs->hasContext());
    EXPECT_FALSE(rs->drawing());
    EXPECT_TRUE(rs->ReadFrame().empty());
    EXPECT_EQ(rs->stats().cameras, 0);
    // A null texture has handle 0, and asking for it must work without a context.
    EXPECT_EQ(rs->TextureHandle(std::shared_ptr<Texture2D>()), 0u);
}

}  // namespace
