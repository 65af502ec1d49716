/*
 * Runs decorative props in a small scene and checks how they move, tint, vary and attach
 * themselves. Moving props are sampled after each frame and their lowest and highest values kept,
 * so the checks need not know the phase of the motion. The random test seeds the generator first
 * and makes enough objects for every outcome to turn up. The parenting test works through the
 * console command, which must be registered before it is called.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "framework/logs/CommandConsole.h"
#include "tests/world/props/PropsFixture.h"
#include "world/props/AutoParenting.h"
#include "world/props/DropItemsRotator.h"
#include "world/props/ObjectiveCircle.h"
#include "world/props/RandomSkin.h"
#include "world/props/RotatingHoveringIndicator.h"

using Engine::Vector3;
using namespace Keltra::Props;

namespace {
using DecorationsTest = PropsTest::PropsTest;

float Yaw(const Engine::Transform* t) {
    float yaw = t->eulerAngles().y;
    // Brings negative angles into the 0 to 360 range, so -40 reads as 320 and can be compared with
    // an expected turn.
    return yaw < 0 ? yaw + 360.0f : yaw;
}
}  // namespace

TEST_F(DecorationsTest, AnIndicatorAtHeightTwoHoversAroundFourAndTurns) {
    Engine::GameObject* go = Engine::GameObject::Create("Indicator");
    go->transform()->SetPosition({3, 2, -1});
    auto* indicator = go->AddComponent<RotatingHoveringIndicator>();
    float low = 100.0f, high = -100.0f;
    for (int frame = 0; frame < 420; ++frame) {  // 7 s: more than one bob at speed 1
        Frames(1);
        const Vector3 p = go->transform()->position();
        EXPECT_FLOAT_EQ(p.x, 3.0f);
        EXPECT_FLOAT_EQ(p.z, -1.0f);
        low = std::min(low, p.y);
        high = std::max(high, p.y);
    }
    EXPECT_EQ(indicator->startingPosition(), Vector3(3, 2, -1));
    // The bob is centred 2 above the starting height of 2 and swings 0.3 either way: 3.7 to 4.3.
    EXPECT_NEAR(low, 3.7f, 0.01f);
    EXPECT_NEAR(high, 4.3f, 0.01f);

    // With the rotation cleared, the yaw after one second is the turning speed itself, 40 degrees
    // per second.
    go->transform()->SetRotation(Engine::Quaternion::identity());
    RunSeconds(1.0);
    EXPECT_NEAR(Yaw(go->transform()), 40.0f, 0.1f);
}

TEST_F(DecorationsTest, AnObjectiveRingPulsesBetweenItsLimitsThroughItsPropertyBlock) {
    Engine::GameObject* go = Engine::GameObject::Create("Ring");
    auto* renderer = go->AddComponent<Engine::MeshRenderer>();
    renderer->material.color = {0.5f, 1.0f, 1.0f, 1.0f};
    auto* ring = go->AddComponent<ObjectiveCircle>();
    ring->renderer = renderer;
    ring->targetColor = {1.0f, 0.5f, 0.0f, 1.0f};
    Frames(1);

    const int offsetId = Engine::MaterialPropertyBlock::PropertyToID("EffectOffset_Param");
    float turnedDownAt = -1.0f, turnedUpAt = -1.0f;
    // The ring starts at its minimum and rises first, so the first change of direction seen is the
    // upper one.
    bool wasGoingUp = true;
    // The round trip takes about 6 s, or 360 frames; the cap of 480 ends the loop if the ring
    // never turns, and the -1 left in turnedDownAt or turnedUpAt then fails a check below.
    for (int frame = 0; frame < 480 && turnedUpAt < 0; ++frame) {  // 0.3 up and back at 0.1 per second
        Frames(1);
        Engine::MaterialPropertyBlock block;
        renderer->GetPropertyBlock(block);
        // The value has to reach the renderer's property block as well as the ring's own field,
        // since the block is what drawing reads.
        EXPECT_FLOAT_EQ(block.GetFloat(offsetId), ring->currentValue());
        if (wasGoingUp && !ring->goingUp()) turnedDownAt = ring->currentValue();
        if (!wasGoingUp && ring->goingUp()) turnedUpAt = ring->currentValue();
        wasGoingUp = ring->goingUp();
    }
    // The ring turns after it has reached or passed a limit, so it may overshoot by up to one
    // frame's change, about 0.0017. The extra 1e-5 absorbs float rounding.
    const float step = 0.1f / 60.0f;
    EXPECT_GE(turnedDownAt, 0.3f);
    EXPECT_LT(turnedDownAt, 0.3f + step + 1e-5f);
    EXPECT_LE(turnedUpAt, 0.0f);
    EXPECT_GT(turnedUpAt, -step - 1e-5f);

    // The tint multiplies the material's colour where it is drawn.
    const Engine::Color drawn = renderer->DrawColor();
    // Per channel, material times target: 0.5 x 1, 1 x 0.5 and 1 x 0.
    EXPECT_FLOAT_EQ(drawn.r, 0.5f);
    EXPECT_FLOAT_EQ(drawn.g, 0.5f);
    EXPECT_FLOAT_EQ(drawn.b, 0.0f);
}

TEST_F(DecorationsTest, AnObjectiveRingWithoutARendererDoesNothing) {
    auto* ring = Engine::GameObject::Create("Ring")->AddComponent<ObjectiveCircle>();
    Frames(30);
    // The value stays at its minimum for all 30 frames: without a renderer the pulse doesn't even
    // advance.
    EXPECT_EQ(ring->currentValue(), ring->minValue);
}

TEST_F(DecorationsTest, APickupSpinsEachStepAndBobsAboutTheHeightItWasMadeAt) {
    Engine::GameObject* go = Engine::GameObject::Create("Pickup");
    go->transform()->SetPosition({0, 1, 0});
    // The spawn position is taken as the component is added, here at height 1. The move below
    // comes later and is picked up as the pickable position during the first frame.
    auto* rotator = go->AddComponent<DropItemsRotator>();
    rotator->rotationSpeed = 2.0f;
    rotator->verticalSpeed = 3.0f;
    rotator->amplitude = 0.25f;
    go->transform()->SetPosition({4, 7, 2});  // placed after it was made
    Frames(1);
    EXPECT_EQ(rotator->spawnPosition(), Vector3(0, 1, 0));
    EXPECT_EQ(rotator->pickablePosition(), Vector3(4, 7, 2));

    go->transform()->SetRotation(Engine::Quaternion::identity());
    float low = 100.0f, high = -100.0f;
    int steps = 0;
    for (int frame = 0; frame < 180; ++frame) {
        const float before = Engine::Time::fixedTime();
        Frames(1);
        // The spin goes by fixed steps, and a frame may run none or several, so the steps are
        // counted from how far fixed time moved. Rounding removes the float error of the division.
        steps += static_cast<int>(
            std::lround((Engine::Time::fixedTime() - before) / Engine::Time::fixedDeltaTime()));
        const Vector3 p = go->transform()->position();
        EXPECT_FLOAT_EQ(p.x, 4.0f);
        EXPECT_FLOAT_EQ(p.z, 2.0f);
        low = std::min(low, p.y);
        high = std::max(high, p.y);
    }
    // The height comes from where it was made, 1 plus or minus 0.25, although it was placed at 7;
    // x and z come from the placement.
    EXPECT_GE(low, 0.75f - 1e-4f);
    EXPECT_LE(high, 1.25f + 1e-4f);
    // The limits above would also hold for a pickup that never moved, so it must come near both
    // ends as well.
    EXPECT_LT(low, 0.8f);
    EXPECT_GT(high, 1.2f);
    // Two degrees for each step, wrapped at a full turn: 200 steps would be 400 degrees and read
    // as 40.
    EXPECT_NEAR(Yaw(go->transform()), std::fmod(2.0f * static_cast<float>(steps), 360.0f), 0.1f);
}

TEST_F(DecorationsTest, SkinsAndIdlesAreDrawnFromTheSeededGenerator) {
    Engine::Random::InitState(7);
    const std::vector<Engine::Color> colours = {Engine::Color::red(), Engine::Color::green(),
                                                Engine::Color::blue()};
    // The default of 5 is outside the two idles, so a behaviour that never set the parameter would
    // fail the 0 or 1 check below.
    auto controller = Engine::AnimatorController::FromJson(Engine::Json::parse(R"({
        "parameters": [{"name": "Random Idle", "type": "Int", "default": 5}],
        "layers": [{"name": "Base", "behaviours": ["RandomIdle"], "states": [{"name": "Idle", "loop": true}]}]})"));
    ASSERT_NE(controller, nullptr);

    std::set<int> skins, idles;
    for (int i = 0; i < 24; ++i) {
        Engine::GameObject* go = Engine::GameObject::Create("Walker");
        auto* renderer = go->AddComponent<Engine::MeshRenderer>();
        auto* skin = go->AddComponent<RandomSkin>();
        skin->meshRenderer = renderer;
        for (const Engine::Color& c : colours) {
            Engine::Material material;
            material.color = c;
            skin->materials.push_back(material);
        }
        auto* animator = go->AddComponent<Engine::Animator>();
        animator->SetController(controller);
        Frames(1);
        // The chosen skin is recognised by its colour, which works because the three colours
        // differ.
        const auto it = std::find(colours.begin(), colours.end(), renderer->material.color);
        ASSERT_NE(it, colours.end());
        skins.insert(static_cast<int>(it - colours.begin()));
        const int idle = animator->GetInteger("Random Idle");
        ASSERT_TRUE(idle == 0 || idle == 1) << idle;
        idles.insert(idle);
    }
    EXPECT_EQ(skins.size(), 3u);
    EXPECT_EQ(idles.size(), 2u);
}

TEST_F(DecorationsTest, AutoParentingPutsLooseObjectsUnderWhatTheyStandOnOrHangFrom) {
    AutoParenting::RegisterCommand();
    // A table on the ground with a crate on it whose feet (a child collider) sit between them.
    Engine::GameObject* table = Box("Table", {10, 0.5f, 10}, {2, 1, 2});
    Engine::GameObject* crate = Box("Crate", {10, 1.5f, 10}, {0.6f, 0.6f, 0.6f});
    // The feet span heights 1.0 to 1.2, exactly the gap between the table top and the crate's
    // underside. The nearest thing below the crate is thus its own child, which must be passed
    // over to find the table.
    Engine::GameObject* feet = Box("Feet", {10, 1.1f, 10}, {0.4f, 0.2f, 0.4f});
    feet->transform()->SetParent(crate->transform());
    // A crate floating with only its own child below it, an inactive one, and a lamp under a ceiling.
    Engine::GameObject* floating = Box("Floating", {30, 6, 30}, {0.6f, 0.6f, 0.6f});
    Box("FloatingFeet", {30, 5.5f, 30}, {0.4f, 0.2f, 0.4f})->transform()->SetParent(floating->transform());
    // Stored stands over the table's edge, so it is being inactive that keeps it without a parent.
    Engine::GameObject* stored = Box("Stored", {10, 1.5f, 11}, {0.6f, 0.6f, 0.6f});
    stored->SetActive(false);
    Engine::GameObject* ceiling = Box("Ceiling", {-20, 8, -20}, {4, 0.5f, 4});
    Engine::GameObject* lamp = Engine::GameObject::Create("Lamp");
    lamp->transform()->SetPosition({-20, 7, -20});
    Frames(1);

    Keltra::Commands::CommandConsole::ProcessCommand("props.autoparent");
    EXPECT_EQ(crate->transform()->parent(), table->transform());
    EXPECT_EQ(feet->transform()->parent(), crate->transform());
    EXPECT_EQ(table->transform()->parent(), Engine::GameObject::Find("Ground")->transform());
    EXPECT_EQ(lamp->transform()->parent(), ceiling->transform());
    // Its underside is 5.7 above the ground, too far to count as standing on it, and its own child
    // is no candidate.
    EXPECT_EQ(floating->transform()->parent(), nullptr);
    EXPECT_EQ(stored->transform()->parent(), nullptr);
    EXPECT_EQ(ceiling->transform()->parent(), nullptr);
    // Parenting keeps every object where it was.
    EXPECT_NEAR(Vector3::Distance(crate->transform()->position(), {10, 1.5f, 10}), 0.0f, 1e-4f);
    // The command was registered by this test and would otherwise outlast it.
    Keltra::Commands::CommandConsole::UnRegisterCommand("props.autoparent");
}
