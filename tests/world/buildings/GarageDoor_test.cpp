/*
 * Runs a GarageDoorRotated frame by frame and checks the angle it reaches, its state flags and how
 * often it raises Opened and Closed. The fixture puts the door on a root object, gives it a child
 * object to turn and connects both notifications to counters. The tests command the door with Open
 * and Close, let frames pass and then read the door's fields and the leaf's local rotation. The
 * frame arithmetic rests on 20 degrees a second at 60 frames a second, a third of a degree a
 * frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "tests/support/TestRuntime.h"
#include "world/buildings/GarageDoorRotated.h"

using Engine::Quaternion;
using Keltra::Buildings::GarageDoorRotated;

namespace {

// A door on a horizontal axis, 92 degrees at 20 a second, at the default 60 frames a second: a whole
// movement takes 4.6 s, 276 frames.
class GarageDoorTest : public TestSupport::RuntimeTest {
protected:
    static constexpr int kWholeMovementFrames = 276;

    void SetUp() override {
        RuntimeTest::SetUp();
        Engine::GameObject* root = Engine::GameObject::Create("Garage");
        leaf = Engine::GameObject::Create("Leaf", root->transform());
        door = root->AddComponent<GarageDoorRotated>();
        door->doorObject = leaf;
        // Only the leaf and the axis are set here. The angle and the speed stay at the component's
        // defaults, and the frame counts in the tests depend on those.
        door->rotationAxis = {0, 0, 1};
        door->Opened.Connect(this, &GarageDoorTest::CountOpened);
        door->Closed.Connect(this, &GarageDoorTest::CountClosed);
    }
    void TearDown() override {
        // The time scale is global and would carry over into the next test, so it goes back to 1
        // whatever the test left behind.
        Engine::Time::SetTimeScale(1.0f);
        RuntimeTest::TearDown();
    }
    void CountOpened() { ++opened; }
    void CountClosed() { ++closed; }

    // Frames until `done`, at most `limit`.
    int FramesUntil(const std::function<bool()>& done, int limit = 1000) {
        int n = 0;
        while (!done() && n < limit) {
            Frames(1);
            ++n;
        }
        // 0 means that the condition held before a frame ran. A result equal to the limit can mean
        // that it never came true, so callers check the count or the state afterwards.
        return n;
    }

    Engine::GameObject* leaf = nullptr;
    GarageDoorRotated* door = nullptr;
    int opened = 0, closed = 0;
};

// A quaternion and its negative describe the same rotation, hence the absolute value. For unit
// quaternions the dot product is the cosine of half the angle between them, so the tolerance of
// 1e-6 lets through about 0.16 degrees.
bool SameRotation(const Quaternion& a, const Quaternion& b) {
    return std::fabs(Quaternion::Dot(a, b)) > 1.0f - 1e-6f;
}

}  // namespace

TEST_F(GarageDoorTest, EachWholeMovementTakesTheAngleOverTheSpeedAndRaisesItsNotificationOnce) {
    door->Open();
    EXPECT_TRUE(door->isOpening);
    EXPECT_FALSE(door->isClosed);
    const int opening = FramesUntil([&] { return door->isOpen; });
    door->Close();
    const int closing = FramesUntil([&] { return door->isClosed; });
    // Half a second at rest would bring out a notification that is raised again after the end is
    // reached.
    Frames(30);
    // The step of the frame a movement starts in is taken at once; 4.6 s give or take one frame of float
    // rounding in the summed steps.
    EXPECT_NEAR(opening, kWholeMovementFrames, 1);
    EXPECT_NEAR(closing, kWholeMovementFrames, 1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(door->isClosing);
    EXPECT_TRUE(SameRotation(leaf->transform()->localRotation(), Quaternion::identity()));
    EXPECT_STREQ(door->StateName(), "closed");
    EXPECT_EQ(door->LeafAngle(), 0.0f);
}

TEST_F(GarageDoorTest, AnOppositeCommandTurnsBackFromWhereTheLeafStandsAndEndsExactly) {
    struct Case {
        const char* what;
        bool reverseWhileOpening;
    };
    const Case cases[] = {{"opening a half-closed door", false}, {"closing a half-open door", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases share one door and one pair of counters, so each case starts the counters
        // from zero.
        opened = closed = 0;
        if (!c.reverseWhileOpening) {
            door->Open();
            FramesUntil([&] { return door->isOpen; });
            // The full opening has raised Opened once. It is cleared so that only what follows the
            // reversal is counted.
            opened = 0;
            door->Close();
        } else {
            door->Open();
        }
        Frames(kWholeMovementFrames / 2);
        const float halfway = door->currentAngle;
        // The command takes one step at once and 138 frames follow, 139 steps in all: 139 / 3 =
        // 46.33 degrees when opening, 92 - 46.33 = 45.67 when closing.
        EXPECT_NEAR(halfway, c.reverseWhileOpening ? 46.0f + 1.0f / 3 : 46.0f - 1.0f / 3, 0.5f);
        if (c.reverseWhileOpening)
            door->Close();
        else
            door->Open();
        // The first step goes the other way from the half-way angle, not from an end.
        EXPECT_NEAR(door->currentAngle, halfway + (c.reverseWhileOpening ? -1 : 1) * 20.0f / 60, 1e-3f);
        // The step back has already been taken, so about 46 degrees remain: 46 * 3 = 138 frames,
        // half a whole movement.
        const int back = FramesUntil([&] { return !door->isOpening && !door->isClosing; });
        EXPECT_NEAR(back, kWholeMovementFrames / 2, 2);
        if (c.reverseWhileOpening) {
            EXPECT_TRUE(door->isClosed);
            EXPECT_TRUE(SameRotation(leaf->transform()->localRotation(), Quaternion::identity()));
            // The opening was broken off before its end, so only the end really reached may be
            // announced.
            EXPECT_EQ(opened, 0);
            EXPECT_EQ(closed, 1);
        } else {
            EXPECT_TRUE(door->isOpen);
            EXPECT_TRUE(SameRotation(leaf->transform()->localRotation(), Quaternion::Euler(0, 0, 92)));
            EXPECT_EQ(door->LeafAngle(), 92.0f);
            EXPECT_EQ(opened, 1);
            EXPECT_EQ(closed, 0);
            // The next case begins with Open on a shut door, so this one has to leave it shut.
            door->Close();
            FramesUntil([&] { return door->isClosed; });
        }
    }
}

TEST_F(GarageDoorTest, RepeatedCommandsAreIgnoredAndPausedGameTimeHoldsTheLeaf) {
    door->Close();  // already shut
    Frames(3);
    EXPECT_EQ(closed, 0);
    door->Open();
    Frames(60);
    door->Open();  // already opening: goes on from where it is
    const float before = door->currentAngle;
    // One step at the command and 60 frames make 61 / 3 = 20.33 degrees. Had the second Open taken
    // a step of its own, the angle would be 20.67, outside the tolerance.
    EXPECT_NEAR(before, 61 * 20.0f / 60, 0.05f);
    // This is the smallest positive float, not zero. Ten seconds' worth of frames at this scale
    // add no measurable angle, yet the door must still count as opening.
    Engine::Time::SetTimeScale(1.4e-45f);
    Frames(600);
    EXPECT_NEAR(door->currentAngle, before, 1e-3f);
    EXPECT_TRUE(door->isOpening);
    Engine::Time::SetTimeScale(1.0f);
    FramesUntil([&] { return door->isOpen; });
    EXPECT_EQ(opened, 1);
}

TEST_F(GarageDoorTest, AMovementCutOffByDeactivationGoesOnWhenTheDoorIsBack) {
    door->Open();
    Frames(30);
    door->gameObject()->SetActive(false);
    Frames(30);
    const float held = door->currentAngle;
    door->gameObject()->SetActive(true);
    FramesUntil([&] { return door->isOpen; });
    // An angle above zero shows that the movement had begun before the door was switched off. The
    // single Opened shows that it then ran on to its end.
    EXPECT_GT(held, 0.0f);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(SameRotation(leaf->transform()->localRotation(), Quaternion::Euler(0, 0, 92)));
}
