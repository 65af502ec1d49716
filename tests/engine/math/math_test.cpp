/*
 * Pins down the conventions and edge cases of the math types: axes, rotation order, rounding,
 * interpolation, colours, matrices, boxes and rectangles. Small helpers compare vectors, rotations
 * and angles within a tolerance and print both values on failure, and many tests loop over tables
 * of inputs with expected results. The axis and rotation rules come first because later groups
 * build on them, for instance when a matrix is checked against a quaternion. Degenerate input such
 * as zero vectors, empty ranges and singular matrices has defined results here, so changing one of
 * them changes behaviour that callers can see.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector2Int.h"
#include "engine/math/Vector3.h"

using namespace Engine;

namespace {

constexpr float kTol = 1e-4f;

::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tol = kTol) {
    if (std::fabs(actual.x - expected.x) <= tol && std::fabs(actual.y - expected.y) <= tol &&
        std::fabs(actual.z - expected.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") != expected (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

// Same rotation, whichever of q and -q represents it.
::testing::AssertionResult SameRotation(Quaternion a, Quaternion b) {
    // For unit quaternions the dot product is the cosine of half the angle between them, so this
    // limit accepts rotations up to roughly half a degree apart. The absolute value is what makes
    // q and -q match.
    if (std::fabs(Quaternion::Dot(a, b)) > 1.0f - 1e-5f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", " << b.y
           << ", " << b.z << ", " << b.w << ")";
}

::testing::AssertionResult SameAngles(Vector3 actual, Vector3 expected) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(Mathf::DeltaAngle(actual[i], expected[i])) > 1e-2f)
            return ::testing::AssertionFailure()
                   << "axis " << i << ": " << actual[i] << " != " << expected[i];
    return ::testing::AssertionSuccess();
}

}  // namespace

// ---- Axis and rotation conventions (left-handed, Y up, Z forward) ----

struct RotateCase {
    Vector3 euler;
    Vector3 input;
    Vector3 expected;
};

TEST(MathConventions, EulerRotatesAxesTheLeftHandedWay) {
    const RotateCase cases[] = {
        {{0, 90, 0}, Vector3::forward(), Vector3::right()},  // positive yaw: forward toward right
        {{0, -90, 0}, Vector3::forward(), Vector3::left()},
        {{0, 90, 0}, Vector3::right(), Vector3::back()},
        {{90, 0, 0}, Vector3::forward(), Vector3::down()},  // positive pitch looks down
        {{-90, 0, 0}, Vector3::forward(), Vector3::up()},
        {{0, 0, 90}, Vector3::right(), Vector3::up()},  // positive roll: right toward up
        {{0, 180, 0}, Vector3::forward(), Vector3::back()},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.input, c.expected))
            << "Euler(" << c.euler.x << ", " << c.euler.y << ", " << c.euler.z << ")";
}

TEST(MathConventions, EulerAppliesRollThenPitchThenYaw) {
    // Pitch down first, then yaw: the yaw cannot move a vector that already points down.
    EXPECT_TRUE(Near(Quaternion::Euler(90, 90, 0) * Vector3::forward(), Vector3::down()));
    // Roll turns up to left, then yaw turns left to forward.
    EXPECT_TRUE(Near(Quaternion::Euler(0, 90, 90) * Vector3::up(), Vector3::forward()));
    // Roll turns right to up, then pitch turns up to forward.
    EXPECT_TRUE(Near(Quaternion::Euler(90, 0, 90) * Vector3::right(), Vector3::forward()));

    // A quaternion product applies its rightmost factor first, so this reads as roll 50, then
    // pitch 30, then yaw 40.
    const Quaternion composed = Quaternion::AngleAxis(40, Vector3::up()) *
                                Quaternion::AngleAxis(30, Vector3::right()) *
                                Quaternion::AngleAxis(50, Vector3::forward());
    EXPECT_TRUE(SameRotation(Quaternion::Euler(30, 40, 50), composed));
    // The reversed product is the counter-check: it must differ, otherwise the comparison above
    // would not prove anything about the order.
    const Quaternion otherOrder = Quaternion::AngleAxis(50, Vector3::forward()) *
                                  Quaternion::AngleAxis(30, Vector3::right()) *
                                  Quaternion::AngleAxis(40, Vector3::up());
    EXPECT_FALSE(SameRotation(Quaternion::Euler(30, 40, 50), otherOrder));
}

TEST(MathConventions, CrossIsTheStandardFormula) {
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward()));
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right()));
    // Worked out: (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3). The formula does not depend on
    // handedness; the left-handed reading comes from the axes alone.
    EXPECT_TRUE(Near(Vector3::Cross({1, 2, 3}, {4, 5, 6}), {-3, 6, -3}));
}

TEST(MathConventions, EulerAnglesRoundTrip) {
    // Canonical triples come back as they went in.
    const Vector3 canonical[] = {{0, 0, 0},      {10, 20, 30},    {45, 90, 0},   {0, 270, 0}, {80, 350, 10},
                                 {300, 15, 200}, {275, 123, 359}, {5, 179, 181}, {89, 45, 0}, {0, 0, 90}};
    for (const Vector3 e : canonical)
        EXPECT_TRUE(SameAngles(Quaternion::Euler(e).eulerAngles(), e)) << e.x << ", " << e.y << ", " << e.z;

    // Non-canonical input comes back wrapped into [0, 360) or as an equivalent triple.
    EXPECT_TRUE(SameAngles(Quaternion::Euler(-30, -45, -60).eulerAngles(), {330, 315, 300}));
    // With pitch beyond or exactly at 90 degrees several triples describe the same rotation. (120,
    // 30, 40), for example, equals (60, 210, 220). The loop therefore checks the range of the
    // angles and compares rotations instead of numbers.
    const Vector3 others[] = {{120, 30, 40}, {-100, 10, 0}, {90, 30, 20}, {-90, 200, 70}, {720, -720, 400}};
    for (const Vector3 e : others) {
        const Quaternion q = Quaternion::Euler(e);
        const Vector3 out = q.eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(out[i], 0.0f);
            EXPECT_LT(out[i], 360.0f);
        }
        EXPECT_TRUE(SameRotation(Quaternion::Euler(out), q)) << e.x << ", " << e.y << ", " << e.z;
    }
    // Straight down keeps its yaw.
    EXPECT_TRUE(SameAngles(Quaternion::Euler(90, 30, 0).eulerAngles(), {90, 30, 0}));
}

TEST(MathConventions, LookRotation) {
    EXPECT_TRUE(SameAngles(Quaternion::LookRotation(Vector3::right()).eulerAngles(), {0, 90, 0}));
    EXPECT_TRUE(SameAngles(Quaternion::LookRotation(Vector3::left()).eulerAngles(), {0, 270, 0}));
    EXPECT_TRUE(SameAngles(Quaternion::LookRotation(Vector3::down()).eulerAngles(), {90, 0, 0}));
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
    // A direction this short is treated as zero, so it yields identity instead of a rotation built
    // from noise.
    EXPECT_EQ(Quaternion::LookRotation({1e-7f, 0, 0}), Quaternion::identity());

    const Vector3 dir = Vector3{3, -2, 5};
    const Quaternion q = Quaternion::LookRotation(dir);
    EXPECT_TRUE(Near(q * Vector3::forward(), dir.normalized()));
    EXPECT_NEAR((q * Vector3::right()).y, 0.0f, kTol);  // no roll: right stays horizontal
    EXPECT_GT((q * Vector3::up()).y, 0.0f);

    // Custom up: rolled on its side.
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::forward(), Vector3::right()) * Vector3::up(),
                     Vector3::right()));
    // Forward parallel to up still faces forward.
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::up()) * Vector3::forward(), Vector3::up()));
}

// An angle in degrees between two directions, signed by the axis it is viewed around. The vectors
// need not have unit length.
struct SignedAngleCase {
    Vector3 from, to, axis;
    float expected;
};

TEST(MathConventions, SignedAngleSigns) {
    // Swapping the two directions or reversing the axis flips the sign. The (1, 0, 1) row shows
    // that length does not affect the angle.
    const SignedAngleCase cases[] = {
        {Vector3::forward(), Vector3::right(), Vector3::up(), 90},
        {Vector3::forward(), Vector3::left(), Vector3::up(), -90},
        {Vector3::right(), Vector3::forward(), Vector3::up(), -90},
        {Vector3::forward(), Vector3::right(), Vector3::down(), -90},
        {Vector3::forward(), {1, 0, 1}, Vector3::up(), 45},
        {Vector3::forward(), Vector3::forward(), Vector3::up(), 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, c.axis), c.expected, 1e-3f);

    // Consistent with yaw: turning by +30 about up measures +30.
    const Vector3 turned = Quaternion::Euler(0, 30, 0) * Vector3::forward();
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), turned, Vector3::up()), 30.0f, 1e-3f);

    // In 2D, turning from right toward up is positive, which agrees with positive roll in the
    // Euler table.
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right(), Vector2::up()), 90.0f, 1e-3f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::up(), Vector2::right()), -90.0f, 1e-3f);
}

TEST(MathConventions, NormalizedIsZeroBelowThreshold) {
    // The cutoff is a length of 1e-5: 1e-6 gives the zero vector, while 2e-5 is scaled to unit
    // length. The zero is exact, so callers can test for it.
    EXPECT_EQ(Vector3(1e-6f, 0, 0).normalized().sqrMagnitude(), 0.0f);
    EXPECT_EQ(Vector3(5e-6f, 5e-6f, 5e-6f).normalized().sqrMagnitude(), 0.0f);  // magnitude ~8.7e-6
    EXPECT_TRUE(Near(Vector3(2e-5f, 0, 0).normalized(), Vector3::right()));
    EXPECT_TRUE(Near(Vector3(0, -3, 4).normalized(), {0, -0.6f, 0.8f}));
    // The in-place version has to apply the same cutoff as the one that returns a copy.
    Vector3 v{1e-6f, 0, 0};
    v.Normalize();
    EXPECT_EQ(v.sqrMagnitude(), 0.0f);

    EXPECT_EQ(Vector2(0, 9e-6f).normalized().sqrMagnitude(), 0.0f);
    EXPECT_NEAR(Vector2(0, 2e-5f).normalized().y, 1.0f, 1e-6f);
}

struct RoundCase {
    float input;
    float expected;
};

TEST(MathConventions, RoundHalvesToEven) {
    // A tie goes to the even neighbour, so 0.5 and 2.5 round down while 1.5 and 3.5 round up.
    // Common round functions send ties away from zero and would fail here. The value 1e8 shows
    // that large whole floats pass through unchanged and still fit in an int.
    const RoundCase cases[] = {{0.5f, 0},   {1.5f, 2},  {2.5f, 2},  {3.5f, 4},    {-0.5f, 0}, {-1.5f, -2},
                               {-2.5f, -2}, {0.49f, 0}, {2.51f, 3}, {-2.51f, -3}, {7.0f, 7},  {1e8f, 1e8f}};
    for (const auto& c : cases) {
        EXPECT_EQ(Mathf::Round(c.input), c.expected) << c.input;
        EXPECT_EQ(Mathf::RoundToInt(c.input), static_cast<int>(c.expected)) << c.input;
    }
}

// ---- Mathf ----

TEST(Mathf, RepeatPingPongAndAngles) {
    // The result lies in [0, length) for negative input too: -1 - floor(-1/3) * 3 = 2. A plain
    // fmod would give -1. An exact multiple such as -3 gives 0, not the length.
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 3), 2);
    EXPECT_FLOAT_EQ(Mathf::Repeat(-3, 3), 0);
    EXPECT_FLOAT_EQ(Mathf::Repeat(7, 3), 1);
    EXPECT_FLOAT_EQ(Mathf::Repeat(-0.5f, 360), 359.5f);
    EXPECT_FLOAT_EQ(Mathf::Repeat(-370, 360), 350);

    EXPECT_FLOAT_EQ(Mathf::PingPong(0.5f, 2), 0.5f);
    // The wave has a period of twice the length. With length 2, input 3 is one past the peak and
    // returns 1, and -1 wraps to 3 and returns 1 as well.
    EXPECT_FLOAT_EQ(Mathf::PingPong(3, 2), 1);
    EXPECT_FLOAT_EQ(Mathf::PingPong(-1, 2), 1);

    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
    // 540 wraps to 180, and a half turn is reported as +180 rather than -180.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 540), 180);
    // The path goes 20 degrees forward from 350, so halfway is 360. The result is not wrapped back
    // to 0.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355);
    // The remaining 20 degrees fit in the step of 50, so the target comes back exactly as given,
    // 10 and not 370.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 50), 10);
}

TEST(Mathf, RemapIsLinearAndUnclamped) {
    EXPECT_FLOAT_EQ(Mathf::Remap(150, 100, 200, 0, 1), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::Remap(150, 200, 100, 0, 1), 0.5f);  // reversed source range
    EXPECT_FLOAT_EQ(Mathf::Remap(250, 100, 200, 0, 1), 1.5f);
    // 50 lies half a range below the source start, so the output is 10 - 0.5 * 10 = 5, outside the
    // target range.
    EXPECT_FLOAT_EQ(Mathf::Remap(50, 100, 200, 10, 20), 5);
    EXPECT_FLOAT_EQ(Mathf::Remap(5, 3, 3, 7, 9), 7);  // degenerate source range: no division by zero
}

TEST(Mathf, ScalarHelpers) {
    // Zero counts as positive, so multiplying by the sign does not wipe out a value.
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.1f), -1.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 1.5f), 10);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(0, 10, 1.5f), 15);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 30), 1);
    // Equal end points would divide by zero; the defined answer is 0.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 10, 30), 0);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 30), 10);
    // The step is a positive amount whichever way the target lies. A larger step than the distance
    // stops at the target, as in the line above.
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, -10, 3), -3);
    // Rounding goes toward negative infinity, where a plain cast to int would truncate to 0.
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5);
    // The curve is t * t * (3 - 2t): 0.0625 * 2.5 = 0.15625, times 10 gives 1.5625.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.25f), 1.5625f);
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, Mathf::Epsilon));
    EXPECT_GT(Mathf::Epsilon, 0.0f);  // the paused time scale relies on a non-zero denormal
}

TEST(Mathf, SmoothDampConvergesWithoutOvershoot) {
    float value = 0;
    float velocity = 0;
    float previous = value;
    for (int i = 0; i < 200; ++i) {
        // The velocity is passed by reference and carries the motion from one call to the next, so
        // a caller must keep one variable per smoothed value.
        value = Mathf::SmoothDamp(value, 10, velocity, 0.3f, Mathf::Infinity, 1.0f / 60.0f);
        ASSERT_LE(value, 10.0f);
        // Together with the upper bound this requires steady progress: the value may neither pass
        // the target nor swing back.
        ASSERT_GE(value, previous);
        previous = value;
    }
    EXPECT_NEAR(value, 10.0f, 0.01f);

    // Speed cap: 2 units/s can cover at most about 2 * dt per step.
    float capped = 0;
    float v2 = 0;
    // Sixty steps of 1/60 make one second, so a cap of 2 units per second allows about 2 units in
    // total, however far away the target is.
    for (int i = 0; i < 60; ++i) capped = Mathf::SmoothDamp(capped, 100, v2, 0.1f, 2.0f, 1.0f / 60.0f);
    EXPECT_LE(capped, 2.0f + 1e-3f);

    // A zero step (paused game) changes nothing and produces no NaN.
    float v3 = 1.5f;
    EXPECT_EQ(Mathf::SmoothDamp(4.0f, 10.0f, v3, 0.3f, Mathf::Infinity, 0.0f), 4.0f);
    EXPECT_EQ(v3, 1.5f);

    Vector3 vel;
    Vector3 pos;
    for (int i = 0; i < 300; ++i)
        pos = Vector3::SmoothDamp(pos, {3, 0, 4}, vel, 0.2f, Mathf::Infinity, 0.02f);
    EXPECT_TRUE(Near(pos, {3, 0, 4}, 1e-3f));
    // The vector version gets the same zero step, this time with a finite speed cap, and must also
    // avoid dividing by the step.
    EXPECT_TRUE(std::isfinite(Vector3::SmoothDamp(pos, {1, 1, 1}, vel, 0.2f, 5.0f, 0.0f).x));
}

// ---- Vectors ----

TEST(Vector3, AngleProjectionAndClamping) {
    EXPECT_NEAR(Vector3::Angle(Vector3::forward(), Vector3::right()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle(Vector3::forward(), Vector3::back()), 180.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle(Vector3::forward(), {0, 1, 1}), 45.0f, 1e-3f);
    EXPECT_EQ(Vector3::Angle(Vector3::zero(), Vector3::right()), 0.0f);
    EXPECT_EQ(Vector3::Angle({1, 1, 1}, {2, 2, 2}), 0.0f);  // acos of a dot rounding above 1 must not be NaN

    EXPECT_TRUE(Near(Vector3::ProjectOnPlane({1, 2, 3}, Vector3::up()), {1, 0, 3}));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane({1, 2, 3}, {0, 5, 0}), {1, 0, 3}));  // normal need not be unit
    // The vector projected onto need not have unit length: dot 6 divided by squared length 4
    // scales (0, 0, 2) to (0, 0, 3). A zero vector would make that division 0/0, hence the next
    // check.
    EXPECT_TRUE(Near(Vector3::Project({1, 2, 3}, {0, 0, 2}), {0, 0, 3}));
    EXPECT_TRUE(Near(Vector3::Project({1, 2, 3}, Vector3::zero()), Vector3::zero()));
    // The component along the normal changes sign, y from -1 to 1, and the rest is kept.
    EXPECT_TRUE(Near(Vector3::Reflect({1, -1, 0}, Vector3::up()), {1, 1, 0}));

    // The length is 5, so a limit of 2.5 halves both components. A limit above the length leaves
    // the vector alone.
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({3, 4, 0}, 2.5f), {1.5f, 2, 0}));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({3, 4, 0}, 10), {3, 4, 0}));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({3, 4, 0}, 0), Vector3::zero()));
    EXPECT_TRUE(Near(Vector2::ClampMagnitude({3, 4}, 2.5f), {1.5f, 2}));
}

TEST(Vector3, MoveAndRotateTowards) {
    EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero(), {10, 0, 0}, 3), {3, 0, 0}));
    EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero(), {10, 0, 0}, 20), {10, 0, 0}));
    EXPECT_TRUE(Near(Vector3::MoveTowards({1, 1, 1}, {1, 1, 1}, 5), {1, 1, 1}));
    const Vector2 m = Vector2::MoveTowards({0, 0}, {0, 4}, 1);
    EXPECT_FLOAT_EQ(m.y, 1);

    // Capped both in angle and in length.
    const Vector3 r =
        Vector3::RotateTowards(Vector3::forward(), Vector3::right() * 3, 30 * Mathf::Deg2Rad, 1);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), r, Vector3::up()), 30.0f, 1e-3f);
    EXPECT_NEAR(r.magnitude(), 2.0f, 1e-4f);
    // Large enough steps land exactly on the target.
    EXPECT_TRUE(Near(Vector3::RotateTowards(Vector3::forward(), Vector3::right() * 3, 10, 10), {3, 0, 0}));
    // Opposite directions still turn.
    const Vector3 opposite =
        Vector3::RotateTowards(Vector3::forward(), Vector3::back(), 90 * Mathf::Deg2Rad, 0);
    // Opposite vectors do not define a plane to turn in, so the test leaves the side open and
    // checks the angle alone.
    EXPECT_NEAR(Vector3::Angle(Vector3::forward(), opposite), 90.0f, 1e-3f);
    // A negative angle turns away and stops at the opposite direction.
    const Vector3 away = Vector3::RotateTowards(Vector3::forward(), Vector3::right(), -10, 0);
    EXPECT_TRUE(Near(away, Vector3::left()));
}

TEST(Vector3, SlerpKeepsArcAndBlendsLength) {
    // Direction and length are blended separately: half of 90 degrees is 45, and halfway between
    // lengths 1 and 2 is 1.5. A straight lerp would cut the corner and come out shorter.
    const Vector3 half = Vector3::Slerp(Vector3::forward(), Vector3::right() * 2, 0.5f);
    EXPECT_NEAR(half.magnitude(), 1.5f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle(half, Vector3::forward()), 45.0f, 1e-3f);
    EXPECT_TRUE(
        Near(Vector3::Slerp(Vector3::forward(), Vector3::right(), 2.0f), Vector3::right()));  // clamped
    const Vector3 flip = Vector3::Slerp(Vector3::forward(), Vector3::back(), 0.5f);
    // A lerp halfway between opposite vectors would collapse to zero. Slerp must keep the length
    // at 1 and pass through some perpendicular direction.
    EXPECT_NEAR(flip.magnitude(), 1.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle(flip, Vector3::forward()), 90.0f, 1e-3f);
}

TEST(Vector3, EqualityIndexAndConversions) {
    // Equality allows for float noise: a difference near 1e-6 still counts as equal, 1e-4 does
    // not.
    EXPECT_EQ(Vector3(1, 2, 3), Vector3(1, 2, 3.000001f));
    EXPECT_NE(Vector3(1, 2, 3), Vector3(1, 2, 3.0001f));
    Vector3 v{1, 2, 3};
    v[1] = 5;
    EXPECT_EQ(v.y, 5);
    EXPECT_THROW(v[3], std::out_of_range);
    const Vector3 widened = Vector2{4, 5};
    EXPECT_EQ(widened, Vector3(4, 5, 0));
    EXPECT_EQ(static_cast<Vector2>(Vector3(1, 2, 3)), Vector2(1, 2));
    EXPECT_TRUE(Near(Vector3::Scale({1, 2, 3}, {2, 3, 4}), {2, 6, 12}));
    EXPECT_TRUE(Near(Vector3::Min({1, 5, 3}, {2, 3, 4}), {1, 3, 3}));
    EXPECT_TRUE(Near(Vector3::Max({1, 5, 3}, {2, 3, 4}), {2, 5, 4}));
    EXPECT_FLOAT_EQ(Vector3::Distance({1, 1, 1}, {1, 4, 5}), 5);
}

TEST(Vector2Int, HashAndDistance) {
    std::unordered_set<Vector2Int> cells;
    for (int x = -20; x < 20; ++x)
        for (int y = -20; y < 20; ++y) cells.insert({x, y});
    // The grid has 40 * 40 distinct cells. Hash collisions cannot change this count, but an
    // equality that mixed up cells such as (1, 2) and (2, 1) would lower it.
    EXPECT_EQ(cells.size(), 1600u);
    EXPECT_EQ(cells.count({-3, 7}), 1u);
    EXPECT_FLOAT_EQ(Vector2Int::Distance({0, 0}, {3, 4}), 5);
    EXPECT_FLOAT_EQ(Vector2Int(3, 4).magnitude(), 5);
    EXPECT_EQ(Vector2Int(1, 2) + Vector2Int(3, 4), Vector2Int(4, 6));
    EXPECT_NE(Vector2Int(1, 2) - Vector2Int(3, 4), Vector2Int(2, 2));
}

// ---- Quaternion ----

TEST(Quaternion, SlerpLerpAndRotateTowards) {
    const Quaternion yaw90 = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(
        SameRotation(Quaternion::Slerp(Quaternion::identity(), yaw90, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(Quaternion::identity(), yaw90, 3.0f), yaw90));
    // Without clamping, a factor of 2 carries the 90 degree turn on to 180.
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(Quaternion::identity(), yaw90, 2.0f),
                             Quaternion::Euler(0, 180, 0)));
    // Takes the short way even when the target is stored as its negative.
    const Quaternion negated{-yaw90.x, -yaw90.y, -yaw90.z, -yaw90.w};
    EXPECT_TRUE(
        SameRotation(Quaternion::Slerp(Quaternion::identity(), negated, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(
        SameRotation(Quaternion::Lerp(Quaternion::identity(), negated, 0.5f), Quaternion::Euler(0, 45, 0)));

    // The step is in degrees. 30 covers a third of the way, while 100 exceeds the 90 available and
    // stops at the target.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::identity(), yaw90, 30),
                             Quaternion::Euler(0, 30, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::identity(), yaw90, 100), yaw90));
    // The two rotations are equal, so the angle between them is zero and must not be used as a
    // divisor.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(yaw90, yaw90, 5), yaw90));
}

TEST(Quaternion, AngleInverseAndFromTo) {
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 90, 0)), 90.0f, 1e-2f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(10, 0, 0), Quaternion::Euler(40, 0, 0)), 30.0f, 1e-2f);
    const Quaternion q = Quaternion::Euler(20, 70, -30);
    const Quaternion minusQ{-q.x, -q.y, -q.z, -q.w};
    // Both signs stand for the same rotation, so the angle is exactly zero even though the
    // equality below tells them apart.
    EXPECT_EQ(Quaternion::Angle(q, minusQ), 0.0f);
    EXPECT_NE(q, minusQ);  // equality is by dot product, as the game code compares rotations
    EXPECT_EQ(q, q);

    EXPECT_EQ(q * Quaternion::Inverse(q), Quaternion::identity());
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * Vector3{1, 2, 3}), {1, 2, 3}));

    EXPECT_TRUE(Near(Quaternion::FromToRotation(Vector3::forward(), Vector3::right()) * Vector3::forward(),
                     Vector3::right()));
    EXPECT_TRUE(Near(Quaternion::FromToRotation({0, 2, 0}, {1, 1, 0}) * Vector3::up(),
                     Vector3{1, 1, 0}.normalized()));
    // For opposite directions the cross product is zero and gives no axis, so a perpendicular one
    // has to be picked. The right and left pair repeats this along another axis, where a single
    // fixed fallback axis could fail.
    EXPECT_TRUE(Near(Quaternion::FromToRotation(Vector3::forward(), Vector3::back()) * Vector3::forward(),
                     Vector3::back()));
    EXPECT_TRUE(Near(Quaternion::FromToRotation(Vector3::right(), Vector3::left()) * Vector3::right(),
                     Vector3::left()));
}

TEST(Quaternion, AngleAxisRoundTrip) {
    const Quaternion q = Quaternion::AngleAxis(75, {1, 2, -1});
    float angle = 0;
    Vector3 axis;
    q.ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 75.0f, 1e-3f);
    // The axis went in with length sqrt(6) and comes out as a unit vector.
    EXPECT_TRUE(Near(axis, Vector3{1, 2, -1}.normalized()));
    EXPECT_EQ(Quaternion::AngleAxis(45, Vector3::zero()), Quaternion::identity());

    Quaternion::identity().ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    // The identity has no axis of its own, but callers still get one of unit length.
    EXPECT_NEAR(axis.magnitude(), 1.0f, 1e-6f);

    Quaternion scaled{0, 0, 0, 3};
    scaled.Normalize();
    EXPECT_EQ(scaled, Quaternion::identity());
    // Normalizing a zero quaternion would divide by zero; it gives identity, which is still a
    // usable rotation.
    EXPECT_EQ(Quaternion(0, 0, 0, 0).normalized(), Quaternion::identity());
}

// ---- Colour ----

struct ByteCase {
    float channel;
    int expected;
};

TEST(Color, Color32RoundsToNearestTiesToEven) {
    // The channel is clamped to 0..1, multiplied by 255 and rounded. Truncation would fail on the
    // last row, where 100.6 must become 101.
    const ByteCase cases[] = {
        {0.5f, 128},         // 127.5 -> 128
        {2.5f / 255.0f, 2},  // a tie goes to the even neighbour
        {3.5f / 255.0f, 4}, {0.2f, 51},
        {1.0f, 255},        {0.0f, 0},
        {-0.2f, 0},  // clamped first
        {1.3f, 255},        {100.6f / 255.0f, 101},
    };
    for (const auto& c : cases) EXPECT_EQ(Color32::ToByte(c.channel), c.expected) << c.channel;

    // The conversions are implicit in both directions. Alpha works out as 0.25 * 255 = 63.75,
    // which rounds to 64, and on the way back 51 / 255 = 0.2.
    const Color32 c32 = Color{1.0f, 0.5f, 0.0f, 0.25f};
    EXPECT_EQ(c32, Color32(255, 128, 0, 64));
    const Color back = Color32{255, 0, 51, 255};
    EXPECT_EQ(back, Color(1.0f, 0.0f, 0.2f, 1.0f));
}

TEST(Color, ConstantsLerpAndHex) {
    EXPECT_EQ(Color::clear().a, 0.0f);
    EXPECT_EQ(Color::grey(), Color::gray());
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 2.0f), Color::white());
    EXPECT_EQ(Color::red() * Color(0.5f, 1, 1, 1), Color(0.5f, 0, 0, 1));

    // FromHex returns an optional, so a failed parse would compare unequal here instead of
    // passing. The leading # may be left out, and six digits mean full alpha.
    EXPECT_EQ(Color::FromHex("#FF8000"), Color(1.0f, 128.0f / 255.0f, 0.0f, 1.0f));
    EXPECT_EQ(Color::FromHex("00ff0080"), Color(0.0f, 1.0f, 0.0f, 128.0f / 255.0f));
    // In the short form each digit stands for a doubled pair, so f00 means ff0000.
    EXPECT_EQ(Color::FromHex("#f00"), Color::red());
    EXPECT_FALSE(Color::FromHex("#GG0000").has_value());
    EXPECT_FALSE(Color::FromHex("#12345").has_value());
    EXPECT_FALSE(Color::FromHex("").has_value());
}

// ---- Matrix ----

TEST(Matrix4x4, TrsAndInverseRoundTrip) {
    const Vector3 position{5, -2, 7};
    const Quaternion rotation = Quaternion::Euler(10, 20, 30);
    const Vector3 scale{2, 3, 4};
    const Matrix4x4 m = Matrix4x4::TRS(position, rotation, scale);
    const Vector3 p{1, -1, 0.5f};

    // The point is scaled first, then rotated, then moved, and the matrix must agree with doing
    // those steps by hand.
    EXPECT_TRUE(Near(m.MultiplyPoint(p), position + rotation * Vector3::Scale(scale, p)));
    // The 3x4 version leaves out the divide by w. That makes no difference here because the last
    // row of a TRS matrix is 0, 0, 0, 1.
    EXPECT_TRUE(Near(m.MultiplyPoint3x4(p), m.MultiplyPoint(p)));
    // Directions ignore the translation.
    EXPECT_TRUE(Near(m.MultiplyVector(p), rotation * Vector3::Scale(scale, p)));
    EXPECT_TRUE(Near(m.GetPosition(), position));

    const Matrix4x4 inv = Matrix4x4::Inverse(m);
    EXPECT_TRUE(Near(inv.MultiplyPoint(m.MultiplyPoint(p)), p));
    const Matrix4x4 product = inv * m;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(product(row, column), row == column ? 1.0f : 0.0f, 1e-5f) << row << "," << column;
    // Rotation and translation do not change volume, so the determinant is the product of the
    // scales, 2 * 3 * 4 = 24.
    EXPECT_NEAR(m.determinant(), 24.0f, 1e-3f);

    // Composition applies the right-hand matrix first.
    const Matrix4x4 t = Matrix4x4::Translate({1, 0, 0});
    const Matrix4x4 s = Matrix4x4::Scale({2, 2, 2});
    // Scaling first gives (2, 2, 2) and then (3, 2, 2). In the other order the offset is scaled as
    // well: (2, 1, 1) becomes (4, 2, 2).
    EXPECT_TRUE(Near((t * s).MultiplyPoint({1, 1, 1}), {3, 2, 2}));
    EXPECT_TRUE(Near((s * t).MultiplyPoint({1, 1, 1}), {4, 2, 2}));

    // A matrix without an inverse gives the zero matrix, which callers can compare against.
    EXPECT_EQ(Matrix4x4::Inverse(Matrix4x4::zero()), Matrix4x4::zero());  // singular
    EXPECT_EQ(Matrix4x4::identity().data()[5], 1.0f);
    EXPECT_EQ(m.data()[12], position.x);  // column-major: translation in the last column
}

TEST(Matrix4x4, PerspectiveIsLeftHandedWithGlDepth) {
    const float zNear = 0.3f;
    const float zFar = 1000.0f;
    const Matrix4x4 p = Matrix4x4::Perspective(60, 16.0f / 9.0f, zNear, zFar);
    // MultiplyPoint includes the divide by w, so the near plane maps to depth -1 and the far plane
    // to 1. Points in front of the camera have positive z.
    EXPECT_NEAR(p.MultiplyPoint({0, 0, zNear}).z, -1.0f, 1e-5f);
    EXPECT_NEAR(p.MultiplyPoint({0, 0, zFar}).z, 1.0f, 1e-4f);
    // Half of the 60 degree angle spans the upper half of the view, so the field of view is
    // vertical and the width follows from the aspect ratio.
    const float top = zNear * std::tan(30 * Mathf::Deg2Rad);
    const Vector3 corner = p.MultiplyPoint({top * 16.0f / 9.0f, top, zNear});
    EXPECT_TRUE(Near(corner, {1, 1, -1}));
    // Depth grows with distance in front of the camera.
    EXPECT_LT(p.MultiplyPoint({0, 0, 10}).z, p.MultiplyPoint({0, 0, 20}).z);

    const Matrix4x4 o = Matrix4x4::Ortho(0, 800, 0, 600, -1, 1);
    // The top right corner maps to (1, 1), and depth runs the same way as in the perspective case:
    // near -1 to far 1.
    EXPECT_TRUE(Near(o.MultiplyPoint({800, 600, -1}), {1, 1, -1}));
    EXPECT_TRUE(Near(o.MultiplyPoint({0, 0, 1}), {-1, -1, 1}));

    // A camera looking along +X sees a point ahead of it on its forward axis.
    const Matrix4x4 view = Matrix4x4::Inverse(Matrix4x4::LookAt({0, 0, 0}, {10, 0, 0}));
    EXPECT_TRUE(Near(view.MultiplyPoint({5, 0, 0}), {0, 0, 5}));
}

// ---- Bounds and Rect ----

TEST(Bounds, ContainsEncapsulateIntersects) {
    // The arguments are centre and full size, so this box spans -1 to 1 on each axis.
    Bounds b{{0, 0, 0}, {2, 2, 2}};
    EXPECT_TRUE(b.Contains({1, 1, 1}));  // faces count as inside
    EXPECT_FALSE(b.Contains({1.01f, 0, 0}));
    b.Encapsulate(Vector3{3, 0, 0});
    EXPECT_TRUE(Near(b.min(), {-1, -1, -1}));
    EXPECT_TRUE(Near(b.max(), {3, 1, 1}));
    // Growing to x = 3 moves the centre as well: (-1 + 3) / 2 = 1.
    EXPECT_TRUE(Near(b.center, {1, 0, 0}));
    b.Encapsulate(Bounds{{0, 5, 0}, {1, 1, 1}});
    // The added box is centred at y = 5 with size 1, so its top is 5.5.
    EXPECT_TRUE(Near(b.max(), {3, 5.5f, 1}));

    const Bounds a{{0, 0, 0}, {2, 2, 2}};
    EXPECT_TRUE(a.Intersects(Bounds{{2, 0, 0}, {2, 2, 2}}));  // touching
    // The second box starts at x = 2.5 - 0.45 = 2.05, beyond the first one's face at 1.
    EXPECT_FALSE(a.Intersects(Bounds{{2.5f, 0, 0}, {0.9f, 2, 2}}));
    // Each coordinate is clamped to the box on its own: 5 becomes 1, 0.5 stays, -3 becomes -1.
    EXPECT_TRUE(Near(a.ClosestPoint({5, 0.5f, -3}), {1, 0.5f, -1}));
    EXPECT_FLOAT_EQ(a.SqrDistance({3, 0, 0}), 4);
}

TEST(Rect, EdgesAndContains) {
    Rect r{10, 20, 100, 50};
    EXPECT_EQ(r.xMax(), 110);
    EXPECT_EQ(r.yMax(), 70);
    EXPECT_EQ(r.center(), Vector2(60, 45));
    EXPECT_TRUE(r.Contains({10, 20}));
    EXPECT_FALSE(r.Contains({110, 45}));  // max edge exclusive
    EXPECT_TRUE(r.Contains({109.9f, 69.9f}));
    EXPECT_TRUE(r.Overlaps({100, 60, 20, 20}));
    // Rectangles that merely share the edge x = 110 do not overlap, unlike touching Bounds, which
    // do intersect.
    EXPECT_FALSE(r.Overlaps({110, 20, 5, 5}));
    // Moving the left edge keeps the right edge at 110, so the width grows from 100 to 110 instead
    // of the rectangle sliding.
    r.SetXMin(0);
    EXPECT_EQ(r.width, 110);
    EXPECT_EQ(r.xMax(), 110);
    EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 6), Rect(1, 2, 3, 4));
    const Rect flipped{10, 10, -5, -5};  // negative sizes still report ordered edges
    EXPECT_EQ(flipped.xMin(), 5);
    // Containment uses the ordered edges 5 to 10, so a point inside is found although the width
    // and height are negative.
    EXPECT_TRUE(flipped.Contains({7, 7}));
}
