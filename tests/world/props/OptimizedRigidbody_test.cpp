#include "world/props/OptimizedRigidbody.h"

#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "tests/world/props/PropsFixture.h"

using Engine::Vector3;
using Keltra::Props::OptimizedRigidbody;

namespace {

// Keeps whatever body its object has turning, so the prop never comes to rest.
class Spinner : public Engine::Behaviour {
public:
    const char* TypeName() const override { return "Spinner"; }
    void FixedUpdate() override {
        if (auto* body = GetComponent<Engine::Rigidbody>()) body->SetAngularVelocity({0, 5, 0});
    }
};

// A 1-unit crate standing on the ground at the origin with a slightly larger trigger that notices hits, and
// a frictionless 25 kg block that can be slid into it along +X.
class OptimizedRigidbodyTest : public PropsTest::PropsTest {
protected:
    void SetUp() override {
        PropsTest::SetUp();
        crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
        auto* sensor = crate->AddComponent<Engine::BoxCollider>();
        sensor->SetSize({1.4f, 1.2f, 1.4f});
        sensor->SetIsTrigger(true);
        prop = crate->AddComponent<OptimizedRigidbody>();
        prop->requiredForce = 100.0f;
        prop->objectMass = 20.0f;
        Frames(2);
    }
    // Slides the block at the crate from 3 units west of `crateX`.
    Engine::Rigidbody* Hit(float speed, float crateX = 0.0f) {
        Engine::Rigidbody* block =
            Body("Block", {crateX - 3, 0.25f, crate->transform()->position().z}, 25.0f);
        Engine::PhysicsMaterial slippery;
        slippery.friction = 0.0f;
        block->GetComponent<Engine::BoxCollider>()->SetMaterial(slippery);
        block->SetVelocity({speed, 0, 0});
        return block;
    }
    Engine::Rigidbody* CrateBody() const { return crate->GetComponent<Engine::Rigidbody>(); }

    Engine::GameObject* crate = nullptr;
    OptimizedRigidbody* prop = nullptr;
};

}  // namespace

TEST_F(OptimizedRigidbodyTest, OnlyAHardEnoughHitKnocksThePropLoose) {
    struct Case {
        float speed;
        bool loose;
    };
    // Speed times the block's 25 kg against the 100 needed.
    const Case cases[] = {{2.0f, false}, {3.9f, false}, {8.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Engine::Rigidbody* block = Hit(c.speed);
        RunSeconds(1.0);
        EXPECT_EQ(prop->episodeRunning(), c.loose);
        EXPECT_EQ(CrateBody() != nullptr, c.loose);
        if (c.loose) {
            EXPECT_EQ(CrateBody()->mass(), 20.0f);
            EXPECT_TRUE(prop->forceReachedOnce);
        } else {
            EXPECT_NEAR(crate->transform()->position().x, 0.0f, 1e-4f);
        }
        Engine::Object::Destroy(block->gameObject());
        Frames(1);
    }
}

TEST_F(OptimizedRigidbodyTest, TheBodyGoesOnceThePropLiesStillAndTheColliderStaysWhereItLanded) {
    Engine::Rigidbody* block = Hit(8.0f);
    RunSeconds(0.5);
    ASSERT_NE(CrateBody(), nullptr);
    RunSeconds(6.0);
    EXPECT_EQ(CrateBody(), nullptr);
    EXPECT_FALSE(prop->episodeRunning());
    const Vector3 rest = crate->transform()->position();
    EXPECT_GT(rest.x, 0.2f);  // it was knocked along

    // The crate is solid scenery again where it stopped: a ray from above meets its top.
    Engine::Object::Destroy(block->gameObject());
    Frames(2);
    Engine::RaycastHit hit;
    ASSERT_TRUE(Engine::Physics::Raycast(rest + Vector3{0, 5, 0}, Vector3::down(), hit, 10.0f));
    EXPECT_EQ(hit.collider->gameObject(), crate);
    EXPECT_NEAR(hit.point.y, rest.y + 0.5f, 0.05f);

    // Once knocked loose, a gentle nudge is enough.
    Hit(2.0f, rest.x);
    RunSeconds(1.5);
    EXPECT_NE(CrateBody(), nullptr);
}

TEST_F(OptimizedRigidbodyTest, AnEpisodeThatNeverSettlesEndsAtTheCapUnlessTheHitterStaysNear) {
    struct Case {
        const char* what;
        float hitterDistance;
        double stillLooseAt;
        double staticAt;
    };
    // The episode starts at the hit; past the 6 s cap a check every 0.5 s keeps it while the hitter is
    // within 13 units.
    const Case cases[] = {
        {"hitter far away", 20.0f, 5.8, 6.3},
        {"hitter close by", 5.0f, 10.0, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        crate->transform()->SetPositionAndRotation({0, 0.5f, 0}, Engine::Quaternion::identity());
        crate->AddComponent<Spinner>();
        Engine::Rigidbody* block = Hit(8.0f);
        double elapsed = 0;
        while (!prop->episodeRunning() && elapsed < 1.0) {
            Frames(1);
            elapsed += runtime->options().frameDelta;
        }
        ASSERT_TRUE(prop->episodeRunning());
        block->SetIsKinematic(true);
        block->transform()->SetPosition({-c.hitterDistance, 0.25f, 5});
        RunSeconds(c.stillLooseAt - 0.1);
        EXPECT_NE(CrateBody(), nullptr);
        if (c.staticAt > 0) {
            RunSeconds(c.staticAt - c.stillLooseAt + 0.1);
            EXPECT_EQ(CrateBody(), nullptr);
        } else {
            // The hitter walks off: the next check ends it.
            block->transform()->SetPosition({-20, 0.25f, 5});
            RunSeconds(0.6);
            EXPECT_EQ(CrateBody(), nullptr);
        }
        EXPECT_FALSE(prop->episodeRunning());
        Engine::Object::Destroy(crate->GetComponent<Spinner>());
        Engine::Object::Destroy(block->gameObject());
        Frames(1);
    }
}
