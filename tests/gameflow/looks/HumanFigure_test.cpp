/*
 * Runs whole figures in a test scene and reads the result back from their bones. Each test drives
 * the Animator through parameters or a named state, lets frames pass so that the figure can follow
 * it, then checks the pose state, the measured joint pitches or the body's transform. Figures are
 * switched off at the end of a table row where a test goes on to make more.
 */
#include "gameflow/looks/HumanFigure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/data/Template.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/TestRuntime.h"

namespace Keltra::Looks {
namespace {

class HumanFigureTest : public TestSupport::RuntimeTest {
protected:
    // A passer-by on the game's own pedestrian controller.
    HumanFigure* MakeWalker(const std::string& style = "Civilian") {
        Engine::GameObject* go = Engine::GameObject::Create("Walker");
        auto* animator = go->AddComponent<Engine::Animator>();
        animator->SetController(
            Engine::AnimatorController::LoadFile(Engine::ContentPath("anim/Pedestrian.json")));
        // The style has to be set before the component is attached, because the body is built
        // during AddComponent: the first test finds the police cap without running a frame. The
        // game object takes ownership, so the returned pointer must not be deleted.
        auto made = std::make_unique<HumanFigure>();
        made->style = style;
        return static_cast<HumanFigure*>(go->AddComponent(std::move(made)));
    }
};

TEST_F(HumanFigureTest, BuildsTheNamedChainsAndPartsOnce) {
    HumanFigure* figure = MakeWalker("Police");
    Engine::Transform* root = figure->transform();
    for (const char* path :
         {"Body/LeftHip/LeftKnee/LeftFoot", "Body/RightHip/RightKnee/RightFoot",
          "Body/LeftShoulder/LeftElbow/LeftHand", "Body/RightShoulder/RightElbow/RightHand", "Body/Head",
          "Body/Torso", "Body/Pelvis", "Body/Cap"})
        EXPECT_NE(root->Find(path), nullptr) << path;
    const size_t renderers = root->gameObject()->GetComponentsInChildren<Engine::MeshRenderer>().size();
    EXPECT_GE(renderers, 18u);
    // The figure's own count must agree with the renderers found in the hierarchy, so a part that
    // it builds but does not count, or the reverse, shows up here.
    EXPECT_EQ(static_cast<size_t>(figure->rendererCount()), renderers);
    EXPECT_EQ(root->Find("Body")->gameObject()->layer, root->gameObject()->layer);

    // A second figure over the same bones (a copy of a built template) reuses them.
    auto* again = root->gameObject()->AddComponent<HumanFigure>();
    // An unchanged renderer count shows that the second figure added no duplicate parts, and the
    // shared body transform shows that it found the existing bones.
    EXPECT_EQ(root->gameObject()->GetComponentsInChildren<Engine::MeshRenderer>().size(), renderers);
    EXPECT_EQ(again->bodyTransform(), figure->bodyTransform());
}

// Tally of one thigh over the sampled frames: how often its pitch changed sign, its largest pitch
// either way, and whether the two thighs stayed mirrored.
struct Swing {
    int crossings = 0;
    float widest = 0;
    bool opposite = true;
};

struct SpeedCase {
    float slow, fast;
};

// The same seconds of walking at a higher "Walk Speed" swing the thighs wider and more often, always in
// opposite phase.
TEST_F(HumanFigureTest, TheGaitFollowsTheWalkSpeed) {
    for (const SpeedCase c : {SpeedCase{0.6f, 1.4f}, SpeedCase{1.4f, 3.0f}}) {
        SCOPED_TRACE(c.fast);
        HumanFigure* slow = MakeWalker();
        HumanFigure* fast = MakeWalker();
        slow->GetComponent<Engine::Animator>()->SetFloat("Walk Speed", c.slow);
        fast->GetComponent<Engine::Animator>()->SetFloat("Walk Speed", c.fast);
        // Lets both gaits get going before the first sample, so the start from standing is not
        // counted.
        Frames(30);
        Swing s, f;
        float lastSlow = slow->MeasuredPitch("LeftHip"), lastFast = fast->MeasuredPitch("LeftHip");
        for (int i = 0; i < 240; ++i) {
            Frames(1);
            const float ls = slow->MeasuredPitch("LeftHip"), lf = fast->MeasuredPitch("LeftHip");
            // Zero counts as not positive, so a leg hanging at rest adds no crossings. Pitches of
            // 3, -2, 0 and 4 give two: one on reaching -2 and one on reaching 4.
            if ((ls > 0) != (lastSlow > 0)) ++s.crossings;
            if ((lf > 0) != (lastFast > 0)) ++f.crossings;
            s.widest = std::max(s.widest, std::fabs(ls));
            f.widest = std::max(f.widest, std::fabs(lf));
            // Mirrored thighs sum to zero. One degree of slack is allowed, so 20 and -20.6 pass
            // while 20 and -18 do not.
            if (std::fabs(lf + fast->MeasuredPitch("RightHip")) > 1.0f) f.opposite = false;
            lastSlow = ls;
            lastFast = lf;
        }
        EXPECT_EQ(slow->state(), PoseState::Walk);
        EXPECT_GT(f.crossings, s.crossings);
        // The margin of five degrees asks for a visibly wider stride, not a difference that
        // rounding could produce.
        EXPECT_GT(f.widest, s.widest + 5.0f);
        EXPECT_GT(s.widest, 10.0f);
        EXPECT_TRUE(f.opposite);
        // Retires this pair so that only the next pair of walkers is active in the following
        // round.
        slow->gameObject()->SetActive(false);
        fast->gameObject()->SetActive(false);
    }
}

TEST_F(HumanFigureTest, StoppingLetsTheLegsHang) {
    HumanFigure* figure = MakeWalker();
    auto* animator = figure->GetComponent<Engine::Animator>();
    animator->SetFloat("Walk Speed", 1.4f);
    Frames(60);
    animator->SetFloat("Walk Speed", 0.0f);
    // The figure has to leave the walk and bring its limbs back to rest within these frames; half
    // a degree may remain.
    Frames(60);
    EXPECT_EQ(figure->state(), PoseState::Idle);
    EXPECT_NEAR(figure->MeasuredPitch("LeftHip"), 0.0f, 0.5f);
    EXPECT_NEAR(figure->MeasuredPitch("RightShoulder"), 0.0f, 0.5f);
}

struct StateCase {
    const char* animatorState;
    PoseState pose;
    // This is the cosine of the body's tilt: 1 when upright and 0 when flat. The crouch leans 25
    // degrees, and cos 25 is about 0.906, hence 0.9 for hiding.
    float bodyUp;  // the figure's up axis against the world's
};

// The pedestrian controller's own states: hiding crouches upright, every death lies flat.
TEST_F(HumanFigureTest, AnimatorStatesPoseTheBody) {
    const std::vector<StateCase> cases = {{"Hide", PoseState::Hide, 0.9f},
                                          {"Death_0", PoseState::Dead, 0.0f},
                                          {"Death_2", PoseState::Dead, 0.0f},
                                          {"Death_Explosion", PoseState::Dead, 0.0f},
                                          {"Movement", PoseState::Idle, 1.0f}};
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.animatorState);
        HumanFigure* figure = MakeWalker();
        // Enters the state by name without setting any parameter. With no walk speed given, the
        // movement state must therefore read as idle.
        figure->GetComponent<Engine::Animator>()->Play(c.animatorState);
        Frames(3);
        EXPECT_EQ(figure->state(), c.pose);
        const Engine::Vector3 up = figure->bodyTransform()->up();
        EXPECT_NEAR(up.y, c.bodyUp, 0.1f);
        if (c.pose == PoseState::Dead) {
            // Lying on the back, above the ground rather than in it.
            EXPECT_GT(figure->bodyTransform()->position().y, 0.05f);
            EXPECT_LT(figure->transform()->Find("Body/Head")->position().y, 0.4f);
        }
        figure->gameObject()->SetActive(false);
    }
}

// An AI character's "Aiming" raises the right arm to the weapon; "Dead" lays it down.
TEST_F(HumanFigureTest, AiParametersAimAndKill) {
    // The controller has a single locomotion state and none for aiming or death, so those poses
    // can only come from the parameters.
    auto controller = Engine::AnimatorController::FromJson(Engine::Json::parse(R"({
        "parameters": [{"name": "Speed", "type": "Float"}, {"name": "Aiming", "type": "Bool"},
                       {"name": "Hit", "type": "Trigger"}, {"name": "Dead", "type": "Bool"}],
        "layers": [{"name": "Base", "states": [{"name": "Locomotion", "length": 1, "loop": true}]}]
    })"));
    Engine::GameObject* go = Engine::GameObject::Create("Officer");
    auto* animator = go->AddComponent<Engine::Animator>();
    animator->SetController(controller);
    auto* figure = go->AddComponent<HumanFigure>();
    figure->aimWeapon = "OneHand";
    animator->SetFloat("Speed", 2.0f);
    Frames(20);
    EXPECT_EQ(figure->state(), PoseState::Walk);
    animator->SetBool("Aiming", true);
    Frames(2);
    EXPECT_EQ(figure->state(), PoseState::Aim);
    EXPECT_GT(figure->MeasuredPitch("RightShoulder"), 60.0f);
    // Aiming is still true and the speed is still 2 at this point, so the test also shows that
    // death wins over both.
    animator->SetBool("Dead", true);
    Frames(2);
    EXPECT_EQ(figure->state(), PoseState::Dead);
    EXPECT_NEAR(figure->bodyTransform()->up().y, 0.0f, 0.05f);
}

// Far from the camera nobody is posed; a figure never moves anything but its own bones.
TEST_F(HumanFigureTest, FiguresBeyondViewDistanceStayStill) {
    Engine::GameObject* eye = Engine::GameObject::Create("Eye");
    eye->tag = "MainCamera";
    eye->AddComponent<Engine::Camera>();
    HumanFigure* near = MakeWalker();
    HumanFigure* far = MakeWalker();
    // The near walker stays where it was created while this one stands 500 units off along z, well
    // past the view distance.
    far->transform()->SetPosition({0, 0, 500});
    for (HumanFigure* f : {near, far}) f->GetComponent<Engine::Animator>()->SetFloat("Walk Speed", 1.4f);
    Frames(40);
    EXPECT_GT(std::fabs(near->MeasuredPitch("LeftHip")) + std::fabs(near->MeasuredPitch("LeftShoulder")),
              1.0f);
    // Exactly zero, not merely small: the hip must never have been posed, although the animator
    // was given the same walk speed as the near one.
    EXPECT_FLOAT_EQ(far->MeasuredPitch("LeftHip"), 0.0f);
    EXPECT_EQ(far->transform()->position().z, 500.0f);
}

}  // namespace
}  // namespace Keltra::Looks
