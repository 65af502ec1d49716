/*
 * Runs particle effects inside a test runtime and checks how many particles are alive, whether the
 * effect plays or emits, and where a particle flies. The tests build their effect with Make,
 * advance it with RunSeconds or Simulate, and then read its state back. Bursts are counted
 * straight after activation, without running a frame. The quality level and the time scale are
 * global, so a test that changes them affects whatever runs next until they are put back.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QualitySettings.h"
#include "tests/support/TestRuntime.h"

using namespace Engine;

namespace {

class ParticleTest : public TestSupport::RuntimeTest {
protected:
    void TearDown() override {
        // Level indices start at 0, so count() - 1 is the top level; leaving level 0 selected
        // would shrink the bursts that later tests count.
        QualitySettings::SetQualityLevel(QualitySettings::count() - 1);
        RuntimeTest::TearDown();
    }
    // Built inactive so the settings are in place before it wakes and plays.
    ParticleSystem* Make(float duration, bool loop, float lifetime, float rate, int burst) {
        GameObject* go = GameObject::Create("Effect");
        go->SetActive(false);
        ParticleSystem* p = go->AddComponent<ParticleSystem>();
        p->main.duration = duration;
        p->main.loop = loop;
        p->main.startLifetime = lifetime;
        p->emission.rateOverTime = rate;
        p->emission.burstCount = burst;
        go->SetActive(true);
        return p;
    }
};

TEST_F(ParticleTest, TheQualityLevelScalesTheBurst) {
    struct Case {
        int level;
        int expected;
    };
    const auto& levels = QualitySettings::levels();
    // With a rate of 0 the burst is the sole source of particles. An effectDetail of 0.5, for
    // example, would give lround(8 * 0.5) = 4 at level 0, while level 3 must give the full 8.
    for (Case c : {Case{0, static_cast<int>(std::lround(8 * levels[0].effectDetail))}, Case{3, 8}}) {
        QualitySettings::SetQualityLevel(c.level);
        ParticleSystem* p = Make(1, false, 1, 0, 8);
        EXPECT_EQ(p->particleCount(), c.expected) << "level " << c.level;
        Object::DestroyImmediate(p->gameObject());
    }
}

TEST_F(ParticleTest, ANonLoopingEffectEmitsForItsDurationThenEndsWhenItsParticlesDie) {
    ParticleSystem* p = Make(1.0f, false, 0.5f, 10, 0);
    EXPECT_TRUE(p->isPlaying());
    // At 1.05 s emission has been over for 0.05 s, but a particle lives 0.5 s, so those born after
    // 0.55 s remain: 0.45 s at 10 per second is 4.5, hence 4 give or take 1.
    RunSeconds(1.05);
    EXPECT_FALSE(p->isEmitting());
    EXPECT_TRUE(p->isPlaying()) << "the last particles still live";
    EXPECT_NEAR(p->particleCount(), 4, 1) << "the last 0.45 s of emission at 10 per second is alive";
    RunSeconds(0.5);
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_FALSE(p->isPlaying());
}

TEST_F(ParticleTest, ALoopingEffectBurstsEveryCycle) {
    ParticleSystem* p = Make(0.5f, true, 0.2f, 0, 3);
    EXPECT_EQ(p->particleCount(), 3);
    RunSeconds(0.3);
    EXPECT_EQ(p->particleCount(), 0);
    // The first burst dies at 0.2 s and the second cycle starts at 0.5 s, so at 0.55 s a new burst
    // of 3 is 0.05 s old.
    RunSeconds(0.25);
    EXPECT_EQ(p->particleCount(), 3);
    EXPECT_TRUE(p->isPlaying());
}

TEST_F(ParticleTest, StopEndsEmissionAndPauseFreezesTheParticles) {
    ParticleSystem* p = Make(5, true, 2, 20, 0);
    RunSeconds(0.5);
    const int alive = p->particleCount();
    ASSERT_GT(alive, 0);
    // A scale this close to zero adds nothing measurable to a particle's age, even over a second
    // of running.
    Time::SetTimeScale(1.4e-45f);
    const float age = p->particles().front().age;
    RunSeconds(1.0);
    EXPECT_EQ(p->particleCount(), alive);
    EXPECT_FLOAT_EQ(p->particles().front().age, age);
    Time::SetTimeScale(1);

    p->Stop();
    EXPECT_FALSE(p->isPlaying());
    // The oldest particle is about 1 s old here against a lifetime of 2 s, so a steady count shows
    // that Stop() ended emission and kept the living particles; Stop(true) removes those too.
    RunSeconds(0.5);
    EXPECT_EQ(p->particleCount(), alive) << "no new particles, none old enough to die yet";
    p->Stop(true);
    EXPECT_EQ(p->particleCount(), 0);
}

TEST_F(ParticleTest, ParticlesFlyAlongTheConeAndFall) {
    ParticleSystem* p = Make(1, false, 10, 0, 0);
    p->transform()->SetPosition({0, 10, 0});
    p->transform()->SetEulerAngles({0, 90, 0});  // forward is +X
    p->shape.angle = 0;
    p->main.startSpeed = 2;
    p->main.gravityModifier = 1;
    // Rate and burst are both 0, so this is the one particle and front() must be it.
    p->Emit(1);
    p->Simulate(1.0f);
    const ParticleSystem::Particle& q = p->particles().front();
    EXPECT_NEAR(q.position.x, 2.0f, 1e-4f);
    EXPECT_NEAR(q.position.z, 0.0f, 1e-4f);
    // A fall of 1 s covers about 4.9 units; the factor 0.9 accepts anything beyond about 4.41,
    // which leaves room for the error of stepped integration.
    EXPECT_LT(q.position.y, 10.0f - 9.81f * 0.5f * 0.9f) << "gravity pulls it down";
    // An age of 1 s in a lifetime of 10 s puts the colour a tenth of the way to endColor.
    EXPECT_FLOAT_EQ(p->ColorOf(q).a, Color::Lerp(p->main.startColor, p->endColor, 0.1f).a);
}

TEST_F(ParticleTest, DeactivatingClearsAndReactivatingPlaysAgain) {
    ParticleSystem* p = Make(1, false, 1, 0, 4);
    p->gameObject()->SetActive(false);
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_FALSE(p->isPlaying());
    p->gameObject()->SetActive(true);
    EXPECT_EQ(p->particleCount(), 4);
}

}  // namespace
