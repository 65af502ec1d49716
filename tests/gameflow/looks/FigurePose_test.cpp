/*
 * Checks posing, seeded looks and generated meshes as plain values, without a scene or running
 * frames. The pose tests feed a state, a speed, a stride phase and an aim kind to EvaluatePose and
 * compare the joint pitches it returns. The look test builds each figure twice from one seed and
 * counts how far different seeds spread. The mesh test passes each solid through Check, which
 * gathers its verdict in a Solidity.
 */
#include "gameflow/looks/FigurePose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "engine/render/MeshShapes.h"
#include "gameflow/looks/FigureLook.h"
#include "gameflow/looks/LookParts.h"

namespace Keltra::Looks {
namespace {

struct GaitCase {
    float speed;
    PoseState state;
};

// Legs and arms swing in opposite phase at every gait; faster means wider and quicker.
TEST(FigurePose, GaitSwingsLegsAndArmsInOppositePhaseAndGrowsWithSpeed) {
    // Keep the rows in rising speed: each one must beat the amplitude and rate of the row before
    // it. The zeros below make the first row prove that both are positive.
    const std::vector<GaitCase> cases = {
        {0.7f, PoseState::Walk}, {1.4f, PoseState::Walk}, {3.5f, PoseState::Walk}, {6.5f, PoseState::Run}};
    float lastAmplitude = 0.0f, lastRate = 0.0f;
    for (const GaitCase& c : cases) {
        SCOPED_TRACE(c.speed);
        EXPECT_EQ(LocomotionState(c.speed), c.state);
        // The two phases lie half a stride apart, so the limbs must have swapped sides: the right
        // thigh at 0.75 matches the left thigh at 0.25.
        const JointPitches leftLeads = EvaluatePose(c.state, c.speed, 0.25f, AimKind::None);
        const JointPitches rightLeads = EvaluatePose(c.state, c.speed, 0.75f, AimKind::None);
        EXPECT_GT(leftLeads.leftThigh, 10.0f);
        EXPECT_NEAR(leftLeads.rightThigh, -leftLeads.leftThigh, 1e-3f);
        EXPECT_LT(leftLeads.leftArm, 0.0f);
        EXPECT_GT(leftLeads.rightArm, 0.0f);
        EXPECT_NEAR(rightLeads.rightThigh, leftLeads.leftThigh, 1e-3f);
        EXPECT_LT(rightLeads.leftThigh, -10.0f);
        EXPECT_GT(rightLeads.leftArm, 0.0f);
        EXPECT_GT(StrideAmplitude(c.speed), lastAmplitude);
        EXPECT_GT(StrideRate(c.speed), lastRate);
        // A quarter of the way through the cycle is the peak of the swing, so the thigh pitch
        // there equals the full amplitude.
        EXPECT_NEAR(leftLeads.leftThigh, StrideAmplitude(c.speed), 1e-3f);
        lastAmplitude = StrideAmplitude(c.speed);
        lastRate = StrideRate(c.speed);
    }
}

TEST(FigurePose, StandingStillHangsTheLimbs) {
    // Phase 0.25 is the widest point of a walking stride, so any swing left in the idle pose would
    // show there.
    for (float phase : {0.0f, 0.25f, 0.6f}) {
        const JointPitches p = EvaluatePose(PoseState::Idle, 0.0f, phase, AimKind::None);
        EXPECT_EQ(LocomotionState(0.0f), PoseState::Idle);
        EXPECT_FLOAT_EQ(p.leftThigh, 0.0f);
        EXPECT_FLOAT_EQ(p.rightThigh, 0.0f);
        EXPECT_FLOAT_EQ(p.leftArm, 0.0f);
        EXPECT_FLOAT_EQ(p.rightArm, 0.0f);
        EXPECT_FLOAT_EQ(p.lean, 0.0f);
    }
}

struct HeldPoseCase {
    PoseState state;
    float speed;
    AimKind aim;
    // Both ends of each arm range are allowed, while the lean has to match its single value.
    float minRightArm, maxRightArm;
    float minLeftArm, maxLeftArm;
    float lean;
};

TEST(FigurePose, HeldPosesTable) {
    const std::vector<HeldPoseCase> cases = {
        // The pistol is held out in the right hand, walking or not; the left arm stays low.
        {PoseState::Aim, 0.0f, AimKind::OneHand, 80, 95, -10, 20, 0},
        {PoseState::Aim, 1.4f, AimKind::OneHand, 80, 95, -10, 20, 0},
        // A long gun: both arms up, the left under the barrel.
        {PoseState::Aim, 0.0f, AimKind::TwoHand, 60, 80, 60, 90, 0},
        // Hiding covers the head; aiming cannot override it, nor death.
        {PoseState::Hide, 0.0f, AimKind::TwoHand, 120, 170, 120, 170, 25},
        {PoseState::Dead, 0.0f, AimKind::OneHand, 0, 20, 0, 20, -90},
        {PoseState::Dead, 3.0f, AimKind::None, 0, 20, 0, 20, -90},
        {PoseState::Fall, 0.0f, AimKind::None, 100, 170, 100, 170, 0},
        {PoseState::Jump, 0.0f, AimKind::None, 20, 60, 20, 60, 0},
    };
    for (const HeldPoseCase& c : cases) {
        SCOPED_TRACE(PoseStateName(c.state));
        // Phase 0.3 is close to the peak at 0.25, so a walking swing leaking into a held arm would
        // be near its largest.
        const JointPitches p = EvaluatePose(c.state, c.speed, 0.3f, c.aim);
        EXPECT_GE(p.rightArm, c.minRightArm);
        EXPECT_LE(p.rightArm, c.maxRightArm);
        EXPECT_GE(p.leftArm, c.minLeftArm);
        EXPECT_LE(p.leftArm, c.maxLeftArm);
        EXPECT_FLOAT_EQ(p.lean, c.lean);
    }
}

// Dead figures lie with straight legs, whatever the speed they fell at.
TEST(FigurePose, DeathLiesFlatWithStraightLegs) {
    // In a gait this speed and phase would throw the thighs wide, so zero here shows that death
    // discards the stride.
    const JointPitches p = EvaluatePose(PoseState::Dead, 5.0f, 0.25f, AimKind::None);
    EXPECT_FLOAT_EQ(p.leftThigh, 0.0f);
    EXPECT_FLOAT_EQ(p.rightThigh, 0.0f);
    EXPECT_GT(p.leftKnee, -10.0f);
    EXPECT_LT(p.drop, 0.0f);
}

// Exact float comparison is fine here because both colours come from the same computation on the
// same seed.
bool SameColor(const Engine::Color& a, const Engine::Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST(FigureLook, TheSameSeedDressesTheSameAndSeedsVaryTheCrowd) {
    for (FigureStyle style :
         {FigureStyle::Civilian, FigureStyle::Police, FigureStyle::Enemy, FigureStyle::Player}) {
        SCOPED_TRACE(FigureStyleName(style));
        std::set<std::tuple<float, float, float>> skins;
        for (uint32_t seed = 1; seed <= 24; ++seed) {
            const FigureLook a = FigureLook::FromSeed(style, seed);
            const FigureLook b = FigureLook::FromSeed(style, seed);
            EXPECT_TRUE(SameColor(a.skin, b.skin));
            EXPECT_TRUE(SameColor(a.hair, b.hair));
            EXPECT_TRUE(SameColor(a.shirt, b.shirt));
            EXPECT_TRUE(SameColor(a.trousers, b.trousers));
            EXPECT_EQ(a.height, b.height);
            EXPECT_GE(a.height, 0.94f);
            EXPECT_LE(a.height, 1.06f);
            EXPECT_EQ(a.cap, style == FigureStyle::Police);
            skins.insert({a.skin.r, a.skin.g, a.skin.b});
        }
        EXPECT_GE(skins.size(), 3u);
    }
    // Variety in shirts and heights is asked only of civilians; the other styles need only vary in
    // skin.
    std::set<std::tuple<float, float, float>> shirts;
    std::set<float> heights;
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        const FigureLook look = FigureLook::FromSeed(FigureStyle::Civilian, seed);
        shirts.insert({look.shirt.r, look.shirt.g, look.shirt.b});
        heights.insert(look.height);
    }
    EXPECT_GE(shirts.size(), 12u);
    EXPECT_GE(heights.size(), 12u);
}

// A solid is closed when, with corners welded, every directed edge is met exactly once by its reverse; its
// faces point out when the enclosed volume comes out positive and every face normal leaves the centre.
struct Solidity {
    // Both flags start true and Check only ever clears them, so one bad edge or face is enough to
    // fail the solid.
    bool closed = true;
    double volume = 0;
    bool normalsOut = true;
};

// Needs at least one vertex and one normal per vertex. The outward test measures from the mean of
// the vertices, so it suits convex shapes; a hollow or bent solid could fail it with correct
// faces.
Solidity Check(const Engine::Mesh& mesh) {
    using Engine::Vector3;
    const auto& v = mesh.vertices();
    const auto& n = mesh.normals();
    const auto& t = mesh.triangles();
    // Welds corners by position, rounded to a ten-thousandth of a unit, because faces with
    // different normals carry separate vertices at the same corner. A coordinate of 0.5 becomes
    // 5000.
    auto key = [&](uint32_t i) {
        return std::make_tuple(std::lround(v[i].x * 1e4), std::lround(v[i].y * 1e4),
                               std::lround(v[i].z * 1e4));
    };
    using Corner = decltype(key(0));
    std::map<std::pair<Corner, Corner>, int> edges;
    Vector3 centre;
    for (const Vector3& p : v) centre = centre + p;
    centre = centre * (1.0f / static_cast<float>(v.size()));
    Solidity s;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const uint32_t ids[3] = {t[i], t[i + 1], t[i + 2]};
        // Triangle a, b, c adds a to b, b to c and c to a. A neighbour wound the same way round
        // walks the shared edge backwards, which supplies the reverse.
        for (int e = 0; e < 3; ++e) ++edges[{key(ids[e]), key(ids[(e + 1) % 3])}];
        const Vector3 a = v[ids[0]], b = v[ids[1]], c = v[ids[2]];
        // Signed volume of the tetrahedron from the origin to this face. For corners (1,0,0),
        // (0,1,0) and (0,0,1) the triple product is 1, giving 1/6. Over a closed surface the parts
        // outside the solid cancel, so the origin may lie anywhere.
        s.volume += Vector3::Dot(a, Vector3::Cross(b, c)) / 6.0;
        // The length of this vector is twice the triangle's area, so a collapsed triangle gives
        // zero and fails the tests below.
        const Vector3 face = Vector3::Cross(b - a, c - a);
        const Vector3 mid = (a + b + c) * (1.0f / 3.0f);
        if (Vector3::Dot(face, mid - centre) <= 0.0f) s.normalsOut = false;
        for (uint32_t id : ids)
            if (Vector3::Dot(n[id], face) <= 0.0f) s.normalsOut = false;
    }
    for (const auto& [edge, count] : edges) {
        // A count above one means that two triangles run along an edge in the same direction,
        // through flipped winding or a doubled face.
        const auto reverse = edges.find({edge.second, edge.first});
        if (count != 1 || reverse == edges.end() || reverse->second != 1) s.closed = false;
    }
    return s;
}

TEST(MeshShapes, EveryGeneratedSolidIsClosedWithOutwardNormals) {
    namespace Shapes = Engine::MeshShapes;
    // Includes extreme arguments, such as a wedge at zero and a three-sided cylinder, next to the
    // meshes that the look parts really use.
    const std::vector<std::pair<const char*, std::shared_ptr<Engine::Mesh>>> meshes = {
        {"box", Shapes::TaperedBox(1, 1, 1, 1)},
        {"narrowing", Shapes::TaperedBox(0.32f, 0.19f, 0.43f, 0.23f)},
        {"cabin", Shapes::TaperedBox(1, 1, 0.86f, 0.7f)},
        {"wedge", Shapes::Wedge(0.35f)},
        {"flat wedge", Shapes::Wedge(0.0f)},
        {"triangular", Shapes::CylinderX(3)},
        {"wheel", Shapes::CylinderX(18)},
        {"torso part", Parts::MeshOf(Parts::Shape::Torso)},
        {"wheel part", Parts::MeshOf(Parts::Shape::Wheel)},
        {"wedge part", Parts::MeshOf(Parts::Shape::Wedge)},
        {"cabin part", Parts::MeshOf(Parts::Shape::Cabin)},
    };
    for (const auto& [name, mesh] : meshes) {
        SCOPED_TRACE(name);
        // These must stop the test rather than just record a failure, since Check divides by the
        // vertex count and reads normals by vertex index.
        ASSERT_TRUE(mesh);
        ASSERT_FALSE(mesh->triangles().empty());
        ASSERT_EQ(mesh->normals().size(), mesh->vertices().size());
        const Solidity s = Check(*mesh);
        EXPECT_TRUE(s.closed);
        EXPECT_GT(s.volume, 0.0);
        EXPECT_TRUE(s.normalsOut);
    }
}

}  // namespace
}  // namespace Keltra::Looks
