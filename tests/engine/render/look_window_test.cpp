// Shadows, fog, instanced batches and probes, drawn for real on Mesa and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "engine/core/Object.h"
#include "engine/render/Light.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "tests/engine/render/RenderFixture.h"

using namespace Engine;
using RenderTests::At;

namespace {

const Color kSky{0.1f, 0.2f, 0.3f, 1.0f};

// A plain sum of the channels, from 0 to 765, not a weighted brightness. It is enough for
// comparing two samples of the same ground.
int Luma(Color32 c) {
    return c.r + c.g + c.b;
}

// Fog and quality level are static settings that these tests change. SetUp turns fog off, and
// TearDown returns to the last quality level while the runtime is still up, so no test inherits
// another's choice.
class LookTest : public RenderTests::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RenderSettings::SetFog(false);
    }
    void TearDown() override {
        QualitySettings::SetQualityLevel(QualitySettings::count() - 1);
        WindowTest::TearDown();
    }
    // Sets only the rotation, because the tests use the light for the direction it shines in.
    Light* Sun(Vector3 euler) {
        GameObject* sun = GameObject::Create("Sun");
        sun->transform()->SetEulerAngles(euler);
        return sun->AddComponent<Light>();
    }
    // A grid of lit boxes in many colours on a lit ground: the same mesh for all, one material each.
    void BuildYard() {
        camera = MakeCamera({0, 7, -12}, {0, 0, 2}, kSky);
        Shape("Ground", PrimitiveType::Plane, {0, 0, 0}, Color::gray(), true)
            ->transform()
            ->SetLocalScale({4, 1, 4});
        // Six columns by six rows, 2 units apart: box 0 stands at x = -5, z = 0 and box 35 at x =
        // 5, z = 10.
        for (int i = 0; i < 36; ++i) {
            // Red repeats every 5 boxes, green every 3 and blue every 4. The combination repeats
            // only after 60, so all 36 boxes differ in colour.
            MeshRenderer* box =
                Shape("Box", PrimitiveType::Box, {(i % 6 - 2.5f) * 2.0f, 0.5f, (i / 6) * 2.0f},
                      {0.2f + (i % 5) * 0.2f, 0.3f + (i % 3) * 0.3f, 1.0f - (i % 4) * 0.2f, 1}, true);
            box->transform()->SetEulerAngles({0, i * 10.0f, 0});
            // Boxes 0, 7, 14, 21, 28 and 35. A negative scale on one axis reverses the winding of
            // the triangles, which is why they cannot be drawn in the same call as the others.
            if (i % 7 == 0) box->transform()->SetLocalScale({-1, 1.5f, 1});  // mirrored ones batch apart
        }
        Sun({50, 30, 0});
    }
    Camera* camera = nullptr;
};

TEST_F(LookTest, InstancedAndOneByOneDrawingGiveTheSamePixels) {
    BuildYard();
    // Fog is switched on so that the comparison covers it in both ways of drawing.
    RenderSettings::SetFog(true);
    RenderSettings::SetFogDistances(8, 30);
    // The first and the last quality level, so both ends of the settings are compared.
    for (int level : {0, QualitySettings::count() - 1}) {
        QualitySettings::SetQualityLevel(level);
        renderer->instancing = false;
        // Each mode needs a frame of its own, because the pixels and the statistics describe the
        // last frame drawn.
        Frames(1);
        const PixelBuffer plain = renderer->ReadFrame();
        // Copied now, since the batched frame below replaces the statistics.
        const int plainCalls = renderer->stats().drawCalls;
        renderer->instancing = true;
        Frames(1);
        const PixelBuffer batched = renderer->ReadFrame();
        // Two empty buffers would have equal sizes and no differing pixels, so the test would pass
        // without comparing anything.
        ASSERT_FALSE(plain.empty());
        ASSERT_EQ(plain.pixels.size(), batched.pixels.size());
        int differing = 0;
        for (size_t i = 0; i < plain.pixels.size(); ++i) {
            const Color32 a = plain.pixels[i], b = batched.pixels[i];
            // Colour must match exactly, with no tolerance; alpha is left out.
            if (std::tie(a.r, a.g, a.b) != std::tie(b.r, b.g, b.b)) ++differing;
        }
        EXPECT_EQ(differing, 0) << QualitySettings::current().name;
        // 36 boxes and the ground.
        EXPECT_EQ(renderer->stats().renderersDrawn, 37);
        EXPECT_EQ(plainCalls, 37) << "one call per renderer without instancing";
        // The ground, the plain boxes and the mirrored boxes: three batches, whatever their colours.
        EXPECT_EQ(renderer->stats().drawCalls, 3);
    }
}

TEST_F(LookTest, EachRendererKeepsItsOwnColourInsideABatch) {
    camera = MakeCamera({0, 0, -6}, {0, 0, 0}, kSky);
    const Color colours[] = {Color::red(), Color::green(), Color::blue()};
    std::vector<MeshRenderer*> boxes;
    for (int i = 0; i < 3; ++i)
        boxes.push_back(Shape("Box", PrimitiveType::Box, {(i - 1) * 2.0f, 0, 0}, colours[i]));
    // A tint through the property block stays in the batch too.
    MaterialPropertyBlock block;
    // Only the blue box gets this tint, so a value leaking to its neighbours in the batch would
    // darken them too.
    block.SetColor(MaterialPropertyBlock::ColorId(), {0.5f, 0.5f, 0.5f, 1});
    boxes[2]->SetPropertyBlock(block);
    Frames(1);
    const PixelBuffer frame = renderer->ReadFrame();
    // One call for all three boxes shows that neither the different colours nor the block split
    // the batch.
    EXPECT_EQ(renderer->stats().drawCalls, 1);
    for (int i = 0; i < 3; ++i) {
        const Color expected = i == 2 ? Color::blue() * 0.5f : colours[i];
        // The sample lies on the front face: a unit box at z = 0 reaches -0.5 toward the camera at
        // -6. The boxes are unlit, so the pixel should be the plain colour.
        EXPECT_TRUE(RenderTests::SameColor(At(frame, camera->WorldToScreenPoint({(i - 1) * 2.0f, 0, -0.5f})),
                                           {expected.r, expected.g, expected.b, 1}))
            << i;
    }
}

TEST_F(LookTest, ABoxCastsAShadowOnTheGroundWhereTheLevelHasShadows) {
    camera = MakeCamera({0, 6, -8}, {0, 0, 0}, kSky);
    Shape("Ground", PrimitiveType::Plane, {0, 0, 0}, Color::white(), true);
    Shape("Box", PrimitiveType::Box, {0, 0.5f, 0}, Color::red(), true);
    Light* sun = Sun({45, 90, 0});  // down and east, so the shadow lies east of the box, in the camera's view
    // A low ambient light leaves the shadow clearly darker than the sunlit ground, as the
    // comparison below needs.
    RenderSettings::SetAmbientLight({0.2f, 0.2f, 0.2f, 1});
    // The ground straight behind the box along the light, and the same distance ahead of it (lit).
    const Vector3 travel = sun->direction();
    // Starts at height 0.8 inside the box and follows the light down to the ground. At 45 degrees
    // the light moves as far east as it falls, so the point is about (0.8, 0, 0), clear of the
    // box, which ends at x = 0.5.
    const Vector3 shaded = Vector3{0, 0.8f, 0} + travel * (0.8f / -travel.y);
    // About (-1.8, 0, 0), on the side the light comes from, where the box casts nothing.
    const Vector3 open{-shaded.x - 1.0f, 0, shaded.z};
    struct Case {
        const char* level;
        bool shadow;
    };
    for (const Case c : {Case{"Low", false}, Case{"Medium", true}, Case{"High", true}, Case{"Ultra", true}}) {
        // Levels are looked up by name, so the cases do not depend on their position in the list.
        int index = 0;
        while (QualitySettings::levels()[index].name != c.level) ++index;
        QualitySettings::SetQualityLevel(index);
        Frames(1);
        const PixelBuffer frame = renderer->ReadFrame();
        const int inShadow = Luma(At(frame, camera->WorldToScreenPoint(shaded)));
        const int inSun = Luma(At(frame, camera->WorldToScreenPoint(open)));
        if (c.shadow) {
            // Both conditions matter: the ground must be less than half as bright, and the
            // statistics must show that casters were really drawn for it.
            EXPECT_LT(inShadow, inSun * 0.5) << c.level;
            EXPECT_GT(renderer->stats().shadowCasters, 0) << c.level;
        } else {
            // The same two points with shadows off: nearly equal brightness rules out that the
            // first is dark for some other reason.
            EXPECT_NEAR(inShadow, inSun, 6) << c.level;
            EXPECT_EQ(renderer->stats().shadowCasters, 0) << c.level;
        }
    }
}

TEST_F(LookTest, FarThingsLieNearerTheFogColourAndTheFarPlaneIsAllFog) {
    // Looks level along +Z from the origin's column, so the depth of a surface is simply its z.
    camera = MakeCamera({0, 1, 0}, {0, 1, 10}, kSky);
    camera->farClipPlane = 100;
    const Color fog{0.8f, 0.8f, 0.85f, 1};
    RenderSettings::SetFogColor(fog);
    struct Case {
        float z;
        bool fogOn;
    };
    const Color box = Color::red();
    // The last two cases share a distance and differ only in the switch, so the change of colour
    // there can come only from the fog.
    for (const Case c : {Case{6, true}, Case{40, true}, Case{97, true}, Case{97, false}}) {
        RenderSettings::SetFog(c.fogOn);
        // The end lies past the far plane, so the far plane decides where the fog is full.
        RenderSettings::SetFogDistances(5, 500);
        GameObject* go = Shape("Box", PrimitiveType::Box, {0, 1, c.z}, box)->gameObject();
        // The box grows with its distance, from 1.2 units at z = 6 to 19.4 at z = 97, so it covers
        // a similar area of the picture each time. Its depth stays 1, which keeps the front face
        // at z - 0.5.
        go->transform()->SetLocalScale({c.z * 0.2f, c.z * 0.2f, 1});
        Frames(1);
        const Color32 seen = At(renderer->ReadFrame(), camera->WorldToScreenPoint({0, 1, c.z - 0.5f}));
        // The blend runs from 5 to the far plane at 100. For z = 40 the front face is at 39.5,
        // giving 34.5 / 95 = 0.36; for z = 97 it is 91.5 / 95 = 0.96.
        const float expected = c.fogOn ? Mathf::Clamp01((c.z - 0.5f - 5) / (100 - 5)) : 0.0f;
        const Color blend = box * (1 - expected) + fog * expected;
        EXPECT_TRUE(RenderTests::SameColor(seen, {blend.r, blend.g, blend.b, 1}, 3)) << c.z << " " << c.fogOn;
        // Removed at once, because a nearer box still present in the next frame would hide the
        // farther one.
        Object::DestroyImmediate(go);
    }
}

TEST_F(LookTest, AProbeCountsTheObjectsPixelsInsideItsRectangle) {
    BuildYard();
    GameObject* target = GameObject::Create("Target");
    target->transform()->SetPosition({1, 1.5f, 3});
    // The target itself has no renderer; its three children do, so the probe has to look through
    // the hierarchy. The spheres are 1 across and 0.6 apart, so they overlap.
    for (int i = 0; i < 3; ++i) {
        GameObject* part = GameObject::Create("Part", target->transform());
        part->transform()->SetLocalPosition({i * 0.6f - 0.6f, 0, 0});
        part->AddComponent<MeshFilter>()->mesh = Mesh::Primitive(PrimitiveType::Sphere);
        part->AddComponent<MeshRenderer>()->material.color = Color::yellow();
    }
    RenderSystem::ProbeResult seen;
    int reports = 0;
    // The callback runs later, during a frame, and writes to these locals by reference, so they
    // must outlive that frame.
    renderer->RequestProbe(target, [&](const RenderSystem::ProbeResult& r) {
        seen = r;
        ++reports;
    });
    Frames(1);
    // One request gives exactly one report.
    ASSERT_EQ(reports, 1);
    const PixelBuffer with = renderer->ReadFrame();
    EXPECT_EQ(seen.renderers, 3);
    // Sets a floor on the count, so the comparison with 98% of it further down means something.
    EXPECT_GT(seen.drawn, 100);
    const Vector3 centre = camera->WorldToScreenPoint(target->transform()->position());
    EXPECT_LE(seen.x0, centre.x);
    EXPECT_GE(seen.x1, centre.x);
    EXPECT_LE(seen.y0, centre.y);
    EXPECT_GE(seen.y1, centre.y);

    Object::Destroy(target);  // gone at the end of the next frame
    // The first of these frames still has the target; the second is drawn without it and is the
    // one read back.
    Frames(2);
    const PixelBuffer without = renderer->ReadFrame();
    int inside = 0;
    for (int y = 0; y < with.height; ++y)
        for (int x = 0; x < with.width; ++x) {
            const Color32 a = with.GetPixel(x, y), b = without.GetPixel(x, y);
            // Nothing else in the scene changes, so a pixel that differs between the two frames
            // belonged to the target or its shadow.
            if (std::tie(a.r, a.g, a.b) == std::tie(b.r, b.g, b.b)) continue;
            // The rectangle includes its edges on both sides.
            if (x >= seen.x0 && x <= seen.x1 && y >= seen.y0 && y <= seen.y1) ++inside;
        }
    // Its own pixels went (its shadow may go outside the rectangle as well).
    EXPECT_GE(inside, seen.drawn * 0.98);

    // A probe of something gone reports nothing there.
    RenderSystem::ProbeResult none{1, 1, 1, 1, 1, 1};
    // The result starts filled with ones, so the zeros checked below can come only from a report.
    // The callback must therefore run for a null target too.
    renderer->RequestProbe(nullptr, [&](const RenderSystem::ProbeResult& r) { none = r; });
    Frames(1);
    EXPECT_EQ(none.renderers, 0);
    EXPECT_EQ(none.drawn, 0);
}

TEST_F(LookTest, TheLitYardIsAPictureOfManyColours) {
    BuildYard();
    Frames(1);
    const PixelBuffer frame = renderer->ReadFrame();
    std::set<uint32_t> colours;
    // Packs the three channels into one number so that equal colours collapse in the set; alpha is
    // dropped.
    for (const Color32& c : frame.pixels) colours.insert(c.r | (c.g << 8) | (c.b << 16));
    // The scene has 38 flat colours: 36 boxes, the ground and the sky. Going past 50 takes
    // variation within surfaces, such as shading.
    EXPECT_GT(colours.size(), 50u);
}

}  // namespace
