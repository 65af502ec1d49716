/*
 * Builds objects from JSON templates and checks that the render components receive their fields,
 * that serializing and rebuilding gives the same JSON, and that unknown assets leave a field empty
 * with a log message. The path is Json::parse, Template::FromJson, Instantiate and, for the round
 * trip, Serialize and back through the same steps. The last test stands apart: it checks how long
 * debug lines stay listed as frames pass.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/Template.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugLines.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/TestRuntime.h"

using namespace Engine;

namespace {

using RenderDataTest = TestSupport::RuntimeTest;

// The tests below compare against these literals, so a value changed here must be changed there as
// well. The mask 5 is binary 101, which selects layers 0 and 2, and the third cull distance
// belongs to layer 2.
const char* kTemplate = R"({
  "name": "Rig", "layer": 2,
  "components": [
    {"type": "MeshFilter", "mesh": "Capsule"},
    {"type": "MeshRenderer", "material": {"color": [1, 0, 0, 1], "lit": false}},
    {"type": "Light", "color": [1, 0.9, 0.8, 1], "intensity": 1.5}
  ],
  "children": [
    {"name": "Eye", "tag": "MainCamera", "components": [
      {"type": "Camera", "fieldOfView": 45, "nearClipPlane": 0.1, "farClipPlane": 500,
       "backgroundColor": [0, 0, 0, 1], "clearFlags": 1, "cullingMask": 5, "depth": 2,
       "layerCullDistances": [0, 0, 80]}
    ]},
    {"name": "Smoke", "components": [
      {"type": "ParticleSystem", "enabled": false, "main": {"duration": 2, "loop": false, "startSize": 0.5},
       "emission": {"rateOverTime": 30, "burstCount": 4}, "shape": {"angle": 10}, "additive": true}
    ]}
  ]
})";

TEST_F(RenderDataTest, TemplatesSetEveryRenderField) {
    auto t = Template::FromJson(Json::parse(kTemplate));
    GameObject* rig = Instantiate(*t);
    ASSERT_TRUE(rig);
    EXPECT_EQ(rig->GetComponent<MeshFilter>()->mesh, Mesh::Primitive(PrimitiveType::Capsule));
    const Material& m = rig->GetComponent<MeshRenderer>()->material;
    EXPECT_EQ(m.color, Color::red());
    EXPECT_FALSE(m.lit);
    Light* light = rig->GetComponent<Light>();
    EXPECT_FLOAT_EQ(light->intensity, 1.5f);
    // The rig's light must have registered itself with the render system during Instantiate, since
    // no frame has run yet.
    EXPECT_EQ(RenderSystem::Current()->mainLight(), light);

    Camera* cam = rig->GetComponentInChildren<Camera>();
    ASSERT_TRUE(cam);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 45);
    EXPECT_FLOAT_EQ(cam->nearClipPlane, 0.1f);
    EXPECT_FLOAT_EQ(cam->farClipPlane, 500);
    // The template gives clearFlags as the number 1, which must arrive as Depth.
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::Depth);
    EXPECT_EQ(cam->cullingMask, 5);
    EXPECT_FLOAT_EQ(cam->depth, 2);
    EXPECT_FLOAT_EQ(cam->layerCullDistances[2], 80);
    // The template lists three distances, for layers 0 to 2, so layer 3 has to keep 0.
    EXPECT_FLOAT_EQ(cam->layerCullDistances[3], 0);
    // The Eye child carries the MainCamera tag, which is how its camera becomes the main one.
    EXPECT_EQ(Camera::main(), cam);

    ParticleSystem* smoke = rig->GetComponentInChildren<ParticleSystem>();
    ASSERT_TRUE(smoke);
    EXPECT_FALSE(smoke->enabled());
    EXPECT_FALSE(smoke->isPlaying()) << "a disabled effect does not play on awake";
    EXPECT_FLOAT_EQ(smoke->main.duration, 2);
    EXPECT_FALSE(smoke->main.loop);
    EXPECT_EQ(smoke->emission.burstCount, 4);
    EXPECT_FLOAT_EQ(smoke->shape.angle, 10);
    EXPECT_TRUE(smoke->additive);
}

TEST_F(RenderDataTest, SerializingGivesBackTheSameDescription) {
    auto t = Template::FromJson(Json::parse(kTemplate));
    GameObject* rig = Instantiate(*t);
    const Json once = Serialize(rig);
    GameObject* copy = Instantiate(*Template::FromJson(once));
    // Compares two serialized results rather than the second one with kTemplate, so fields that
    // the template leaves out cannot upset the comparison.
    EXPECT_EQ(Serialize(copy), once);
    EXPECT_EQ(copy->GetComponent<MeshFilter>()->meshName(), "Capsule");
}

TEST_F(RenderDataTest, AnUnknownMeshOrMissingTextureLeavesItEmptyAndSaysSo) {
    // The capture has to exist before the template is built, or messages logged on the way would
    // be missed.
    ScopedLogCapture log;
    auto t = Template::FromJson(Json::parse(R"({"name": "Odd", "components": [
        {"type": "MeshFilter", "mesh": "Teapot"},
        {"type": "MeshRenderer", "material": {"texture": "textures/none-such.png"}}]})"));
    GameObject* odd = Instantiate(*t);
    // A name that cannot be resolved must not stop Instantiate: the components exist, with an
    // empty mesh and texture, and the log names both culprits.
    EXPECT_FALSE(odd->GetComponent<MeshFilter>()->mesh);
    EXPECT_FALSE(odd->GetComponent<MeshRenderer>()->material.texture);
    EXPECT_TRUE(log.Contains("Teapot"));
    EXPECT_TRUE(log.Contains("none-such.png"));
}

TEST_F(RenderDataTest, DebugLinesLastTheirDurationInRealTime) {
    Frames(1);
    DebugLines::DrawLine({0, 0, 0}, {1, 0, 0}, Color::red());
    DebugLines::DrawRay({0, 0, 0}, {0, 2, 0}, Color::green(), 0.5f);
    EXPECT_EQ(DebugLines::lines().size(), 2u);
    // DrawRay takes a direction, not an end point; from the origin, a direction of (0, 2, 0) ends
    // at (0, 2, 0). Lines are listed in the order they were drawn, so the ray is at index 1.
    EXPECT_EQ(DebugLines::lines()[1].to, Vector3(0, 2, 0));
    Frames(1);
    ASSERT_EQ(DebugLines::lines().size(), 1u) << "a line without duration is drawn for one frame";
    Time::SetTimeScale(1.4e-45f);
    // Scaled time practically stands still here, yet the ray's 0.5 s must run out: it is still
    // listed after 0.3 s and gone after 0.6 s.
    RunSeconds(0.3);
    EXPECT_EQ(DebugLines::lines().size(), 1u);
    RunSeconds(0.3);
    EXPECT_TRUE(DebugLines::lines().empty()) << "durations run in real time, through a pause";
}

}  // namespace
