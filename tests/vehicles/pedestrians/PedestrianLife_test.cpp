/*
 * Drives pedestrian walkers through their life: gaining and losing a physics body, dying, being
 * hit, hiding from shots, leaving with a map cell and being described as text. Tests place walkers
 * and a camera, let simulated time pass with Frames or RunSeconds, then read the walker's fields
 * or what arrived over the event bus. The bus, the current camera, the weapon position lookup and
 * the count of walkers are shared outside the test objects, so tests that register local listeners
 * remove them again, and loops destroy their walkers where the next round needs a clean scene.
 */
#include <algorithm>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "framework/events/Listener.h"
#include "tests/vehicles/pedestrians/PedestrianFixture.h"
#include "vehicles/pedestrians/WeaponPositionLookup.h"
#include "world/map/MapManager.h"

namespace PedestrianTest {

using Keltra::Events::EventSystem;
using Keltra::Events::Listener;
using Keltra::Pedestrians::PedestrianState;
using Keltra::Pedestrians::WeaponPositionLookup;

namespace {
// Cuts the animator's state out of the descriptive text: it skips the five characters of "anim="
// and reads up to the next space, so "state=Walk anim=Movement speed=" gives "Movement". This
// relies on the key being present and on state names without spaces.
std::string AnimatorState(Keltra::Pedestrians::Pedestrian* walker) {
    const std::string info = Keltra::Pedestrians::PedestrianCommands::Describe(*walker);
    const auto start = info.find("anim=") + 5;
    return info.substr(start, info.find(' ', start) - start);
}

// Every "HumanKilled" payload seen, as the record's address and a copy of its values.
struct KilledRecorder {
    // The values are copied because successive deaths arrive in the same record object. Reading
    // through the stored address later would show the last death for all entries; the address is
    // kept just for comparing identity.
    struct Seen {
        const void* record;
        std::string unitType, instigator;
        Engine::Vector3 position;
    };
    std::vector<Seen> seen;
    void OnHumanKilled(const Keltra::Events::EventArgs<>* args) {
        // A payload of another type gives null here and is not recorded.
        if (const auto* killed = Keltra::Events::ArgsAs<UnitKilledEventArgs>(args))
            seen.push_back({killed, killed->unitType, killed->instigator, killed->position});
    }
};

using ShotArgs = Keltra::Events::EventArgs<Engine::Vector3>;
// The event is dispatched within the call, so tests can check the walker's state right after it
// without running a frame.
void FireAt(Engine::Vector3 at) {
    EventSystem::CallEvent(GameEvent::WeaponFired, ShotArgs(at));
}
using CellArgs = Keltra::Events::EventArgs<Engine::Vector2Int>;
}  // namespace

// ---- Modes ----

TEST_F(PedestrianFixture, ThePhysicsDistanceFromTheCameraDecidesTheBody) {
    struct Case {
        float distance;
        bool physics;
    };
    // The limit itself is exclusive: 119 gives a body, 120 does not. The camera shares the
    // walker's height of 0.05, so the separation is exactly the x value; a height difference would
    // push the 120 case slightly beyond the limit.
    for (const Case c : {Case{119, true}, Case{120, false}, Case{121, false}}) {
        SCOPED_TRACE(c.distance);
        CameraAt({c.distance, 0.05f, 0});
        Pedestrian* walker = StandingWalker();
        // A body appears only after a standing pass of about a second, so a shorter wait would
        // show no body for the 119 case either.
        RunSeconds(1.5);
        EXPECT_EQ(walker->physicsEnabled, c.physics);
        EXPECT_EQ(walker->GetComponent<Engine::Rigidbody>() != nullptr, c.physics);
        // The walker and its camera both go before the next round, and the frame lets the
        // destruction take effect, so the next distance is measured against its own camera.
        Engine::Object::Destroy(walker->gameObject());
        Engine::Object::Destroy(Player::currentCamera.Get()->gameObject());
        Frames(1);
    }
}

// Brackets the moment the body arrives: after 1 + 45 = 46 frames there is none and the walker has
// not moved, after 56 frames it is there. The body takes its mass from the walker and has its
// rotation frozen, so contacts cannot tip it over.
TEST_F(PedestrianFixture, CreatedNearTheCameraItStandsAPassWithoutABodyThenGetsOne) {
    CameraAt({0, 2, -5});
    Pedestrian* walker = Walker();
    EXPECT_EQ(walker->mass, 70.0f);
    Frames(1);
    EXPECT_EQ(walker->GetComponent<Engine::Rigidbody>(), nullptr);
    EXPECT_FALSE(walker->physicsEnabled);
    Frames(45);
    EXPECT_FALSE(walker->physicsEnabled);
    EXPECT_EQ(walker->transform()->position(), Engine::Vector3(0, 0.05f, 0));
    Frames(10);
    EXPECT_TRUE(walker->physicsEnabled);
    Engine::Rigidbody* body = walker->GetComponent<Engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mass(), 70.0f);
    EXPECT_TRUE(body->freezeRotation());
    Frames(2);
    EXPECT_TRUE(walker->animator.Get()->enabled());
}

// Counterpart of the near case: at 300 units there is no standing pass and no body. The walker
// moves by its transform alone with the animator off, so its height has to come from the ground
// ray instead of from physics.
TEST_F(PedestrianFixture, CreatedFarFromTheCameraItWalksKinematicallyAtOnce) {
    CameraAt({300, 2, 0});
    Pedestrian* walker = Walker();
    walker->SetNavigationProvider(
        std::make_shared<ListProvider>(std::vector<Engine::Vector3>{{0, 0.05f, 50}}));
    Frames(1);
    EXPECT_FALSE(walker->physicsEnabled);
    EXPECT_FALSE(walker->animator.Get()->enabled());
    RunSeconds(3);
    EXPECT_FALSE(walker->physicsEnabled);
    EXPECT_EQ(walker->GetComponent<Engine::Rigidbody>(), nullptr);
    EXPECT_GT(walker->transform()->position().z, 1.0f);
    // Kept off the ground by the snap ray.
    EXPECT_NEAR(walker->transform()->position().y, walker->distanceToKeepOffGround, 0.02f);
}

// Calls the rate methods directly, without running frames. The step is the inverse of the rate: 10
// a second gives steps of 0.1 s, 2 a second gives 0.5 s. Distances 100 and 40 share the rate 10,
// so coming closer than 100 does not raise it further.
TEST_F(PedestrianFixture, FarStepsGetLongerWithTheDistanceToThePlayer) {
    struct Case {
        float distance, rate;
    };
    for (const Case c : {Case{250, 2}, Case{150, 6}, Case{100, 10}, Case{40, 10}}) {
        SCOPED_TRACE(c.distance);
        Pedestrian* walker = StandingWalker({0, 0.05f, c.distance});
        EXPECT_NEAR(walker->KinematicRefreshRate(), c.rate, 1e-4f);
        EXPECT_NEAR(walker->KinematicStep(), 1.0f / c.rate, 1e-5f);
        // Read last, because it checks that the field holds the rate the calls above worked out.
        EXPECT_NEAR(walker->refreshRate, c.rate, 1e-4f);
        Engine::Object::Destroy(walker->gameObject());
    }
}

// ---- Death ----

TEST_F(PedestrianFixture, TheCauseOfDeathPicksTheAnimation) {
    struct Case {
        std::string source;
        bool bullet;
    };
    // Bullet deaths may use one of three animations, so the row is repeated to run the choice on
    // several walkers, and the check accepts all three. The other causes share the explosion
    // animation.
    const Case cases[] = {{"Bullet", true},    {"Bullet", true},     {"Bullet", true},
                          {"Bullet", true},    {"Explosive", false}, {"CarExplosion", false},
                          {"Collision", false}};
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // Corpses from earlier rows are still in the scene, since the loop runs one frame a row
        // and destroys nothing, so each walker gets its own name.
        Pedestrian* walker = StandingWalker({0, 0.05f, 0}, "Walker" + std::to_string(index++));
        Frames(1);
        // 150 exceeds the full health of 100, so a single hit kills, and the state is already Dead
        // when the call returns.
        walker->ReceiveDamage(150, "Player", c.source);
        EXPECT_EQ(walker->currentState, PedestrianState::Dead);
        EXPECT_FALSE(walker->IsTargetable());
        const std::string state = AnimatorState(walker);
        if (c.bullet) {
            EXPECT_TRUE(state == "Death_0" || state == "Death_1" || state == "Death_2") << state;
        } else {
            EXPECT_EQ(state, "Death_Explosion");
        }
    }
}

// Follows health through two hits of 60: 100 to 40 without an announcement, then to 0 rather than
// -20, with one. The second walker's death shows that a new announcement reuses the record with
// fresh values.
TEST_F(PedestrianFixture, OneDeathIsAnnouncedOnceWithTheSharedRecord) {
    KilledRecorder recorder;
    EventSystem::RegisterEventListener(GameEvent::HumanKilled,
                                       Listener::Of(&recorder, &KilledRecorder::OnHumanKilled));
    Pedestrian* first = StandingWalker({2, 0.05f, 3}, "First");
    Pedestrian* second = StandingWalker({-4, 0.05f, 1}, "Second");
    Frames(1);
    int healthUpdates = 0;
    first->OnHealthUpdated().Connect([&healthUpdates](Keltra::Units::IUnit*) { ++healthUpdates; });
    first->ReceiveDamage(60, "Player", "Bullet");
    EXPECT_EQ(first->GetHealth(), 40);
    EXPECT_EQ(recorder.seen.size(), 0u);
    first->ReceiveDamage(60, "Player", "Bullet");
    EXPECT_EQ(first->GetHealth(), 0);
    EXPECT_EQ(healthUpdates, 2);
    // Damage and a kill after death change and announce nothing.
    first->ReceiveDamage(10, "Player", "Bullet");
    first->Kill("Other", "Other");
    EXPECT_EQ(healthUpdates, 2);
    second->Kill("Driver", "Collision");
    // Removed before the first ASSERT, because a failing ASSERT returns from the test at once and
    // would leave the bus holding a pointer to a recorder that no longer exists.
    EventSystem::UnRegisterEventListener(GameEvent::HumanKilled,
                                         Listener::Of(&recorder, &KilledRecorder::OnHumanKilled));
    ASSERT_EQ(recorder.seen.size(), 2u);
    // The announced type differs from what GetUnitType returns, which is "Human"; listeners that
    // compare the record must use "Pedestrian".
    EXPECT_EQ(recorder.seen[0].unitType, "Pedestrian");
    EXPECT_EQ(recorder.seen[0].instigator, "Player");
    EXPECT_EQ(recorder.seen[0].position, Engine::Vector3(2, 0.05f, 3));
    EXPECT_EQ(recorder.seen[1].instigator, "Driver");
    EXPECT_EQ(recorder.seen[1].position, Engine::Vector3(-4, 0.05f, 1));
    EXPECT_EQ(recorder.seen[0].record, recorder.seen[1].record);
    EXPECT_EQ(second->GetHealth(), 0);
}

// Dying takes away the body and switches off the collider, yet the corpse must keep its height, so
// nothing may let it fall meanwhile. It is still there 3.5 seconds after the kill and gone by 4.1.
TEST_F(PedestrianFixture, ACorpseGetsNoBodyAndIsGoneAfterItsCleanUp) {
    CameraAt({0, 2, -5});
    Pedestrian* walker = StandingWalker({0, 0.05f, 0});
    RunSeconds(2.5);
    ASSERT_TRUE(walker->physicsEnabled);
    const float height = walker->transform()->position().y;
    walker->Kill("Player", "Bullet");
    // The count covers walkers that still exist, corpses included, so it stays at 1 after the kill
    // and drops to 0 once the object is removed.
    EXPECT_EQ(Keltra::Pedestrians::Pedestrian::AliveCount(), 1);
    RunSeconds(3.5);
    // An ASSERT, because the lines below use the walker pointer, which is valid only while the
    // object exists.
    ASSERT_NE(Engine::GameObject::Find("Walker"), nullptr);
    EXPECT_EQ(walker->GetComponent<Engine::Rigidbody>(), nullptr);
    EXPECT_FALSE(walker->physicsEnabled);
    EXPECT_FALSE(walker->collider.Get()->enabled());
    EXPECT_NEAR(walker->transform()->position().y, height, 1e-4f);
    RunSeconds(0.6);
    EXPECT_EQ(Engine::GameObject::Find("Walker"), nullptr);
    EXPECT_EQ(Keltra::Pedestrians::Pedestrian::AliveCount(), 0);
}

// 100 - 30 + 50 would be 120 and is held at 100. A negative heal does not act as damage, and armor
// given to a walker is dropped because its maximum is 0.
TEST_F(PedestrianFixture, HealingIsClampedAndArmorIsInert) {
    Pedestrian* walker = StandingWalker();
    walker->ReceiveDamage(30, "Player", "Bullet");
    walker->ReceiveHeal(50, "Player", "Medkit");
    EXPECT_EQ(walker->GetHealth(), 100);
    walker->ReceiveHeal(-20, "Player", "Medkit");
    EXPECT_EQ(walker->GetHealth(), 100);
    walker->ReceiveArmor(50, "Player", "Armor");
    EXPECT_EQ(walker->GetArmor(), 0);
    EXPECT_EQ(walker->GetMaxArmor(), 0);
    EXPECT_EQ(walker->GetUnitType(), "Human");
    EXPECT_TRUE(walker->IsTargetable());
    EXPECT_EQ(walker->GetShootingTarget(), walker->transform());
}

TEST_F(PedestrianFixture, DestructionNotifiesAndEndsTheLoops) {
    Pedestrian* walker = Walker();
    int destroying = 0;
    walker->Destroying.Connect([&destroying](Keltra::Pedestrians::Pedestrian*) { ++destroying; });
    Frames(2);
    Engine::Object::Destroy(walker->gameObject());
    Frames(1);
    EXPECT_EQ(destroying, 1);
    // Nothing is asserted after this; the two seconds give a loop that outlived its walker the
    // time to run and show itself.
    RunSeconds(2);
}

// ---- Collisions ----

class PedestrianCollisions : public PedestrianFixture {
protected:
    // A walker standing on its body at the origin, and what hit it.
    Pedestrian* Target() {
        // The camera five units behind keeps the walker in physics range, and 2.5 seconds cover
        // the standing pass. The recorders are connected afterwards, so they hold just what the
        // test itself causes. EXPECT is used since ASSERT cannot stand in a function that returns
        // a value.
        CameraAt({0, 2, -5});
        Pedestrian* walker = StandingWalker();
        RunSeconds(2.5);
        EXPECT_TRUE(walker->physicsEnabled);
        EventSystem::RegisterEventListener(GameEvent::HumanKilled,
                                           Listener::Of(&recorder, &KilledRecorder::OnHumanKilled));
        walker->OnHealthUpdated().Connect(
            [this](Keltra::Units::IUnit* unit) { healths.push_back(unit->GetHealth()); });
        return walker;
    }
    // The recorder is a member of the fixture and must leave the bus before it is destroyed. A
    // test may have unregistered it already, so this second removal has to be harmless.
    void TearDown() override {
        EventSystem::UnRegisterEventListener(GameEvent::HumanKilled,
                                             Listener::Of(&recorder, &KilledRecorder::OnHumanKilled));
        PedestrianFixture::TearDown();
    }
    // Builds a one-unit box of mass 400 and launches it after one frame, so that its collider and
    // body are in the scene before it moves. At y = 0.6 its underside is at 0.1, just above the
    // ground.
    Engine::Rigidbody* Crate(Engine::Vector3 at, Engine::Vector3 velocity) {
        Engine::GameObject* crate = Engine::GameObject::Create("Crate");
        crate->transform()->SetPosition(at);
        crate->AddComponent<Engine::BoxCollider>()->SetSize({1, 1, 1});
        Engine::Rigidbody* body = crate->AddComponent<Engine::Rigidbody>();
        body->SetMass(400);
        Frames(1);
        body->SetVelocity(velocity);
        return body;
    }
    KilledRecorder recorder;
    // Health after each update in order of arrival, so the front is the result of the first hit.
    std::vector<int> healths;
};

// The car starts 14 units behind the walker at 16 units a second and arrives in under 0.9 seconds,
// within the 1.5 allowed. A driver type of "Player" is passed on as the instigator, while "Ai" is
// reported as "Driver".
TEST_F(PedestrianCollisions, ACarDrivenIntoAWalkerNamesItsDriver) {
    for (const std::string driver : {"Player", "Ai"}) {
        SCOPED_TRACE(driver);
        Pedestrian* walker = Target();
        WheeledVehicle* car = Sedan({0, 0.05f, -14});
        car->driverType = driver;
        car->rigidbody.Get()->SetVelocity({0, 0, 16});
        RunSeconds(1.5);
        ASSERT_EQ(recorder.seen.size(), 1u);
        EXPECT_EQ(recorder.seen[0].instigator, driver == "Player" ? "Player" : "Driver");
        EXPECT_EQ(walker->currentState, PedestrianState::Dead);
        ASSERT_FALSE(healths.empty());
        // Five times the shared collision damage: every step of health is a multiple of 5 until 0.
        for (int health : healths)
            if (health > 0) {
                EXPECT_EQ((100 - health) % 5, 0) << health;
            }
        // Target registers the recorder anew in each round, so this registration goes first;
        // otherwise one kill could be recorded twice. Clearing both lists makes the expected size
        // of 1 count the next round's kill alone.
        EventSystem::UnRegisterEventListener(GameEvent::HumanKilled,
                                             Listener::Of(&recorder, &KilledRecorder::OnHumanKilled));
        recorder.seen.clear();
        healths.clear();
        Engine::Object::Destroy(car->gameObject());
        Engine::Object::Destroy(walker->gameObject());
        Engine::Object::Destroy(Player::currentCamera.Get()->gameObject());
        Frames(1);
    }
}

TEST_F(PedestrianCollisions, ALooseCrateHurtsAsOtherAndASlowOneNotAtAll) {
    Pedestrian* walker = Target();
    Crate({0, 0.6f, -3}, {0, 0, 3});
    RunSeconds(1.5);
    EXPECT_EQ(walker->GetHealth(), 100);
    EXPECT_TRUE(healths.empty());
    // The near face starts at z = 3.5, so at 20 units a second it arrives in about 0.2 seconds.
    // With no vehicle behind the hit, the instigator is "Other".
    Crate({0, 0.6f, 4}, {0, 0, -20});
    RunSeconds(1);
    ASSERT_FALSE(healths.empty());
    EXPECT_LT(walker->GetHealth(), 100);
    EXPECT_EQ((100 - healths.front()) % 5, 0);
    EXPECT_EQ(walker->GetHealth(), 0);
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].instigator, "Other");
}

// ---- Hiding ----

class PedestrianHiding : public PedestrianFixture {
protected:
    void SetUp() override {
        PedestrianFixture::SetUp();
        // Teaches the lookup to read a position from the test's own shot payload. Other payloads
        // return false and leave the position untouched, which is what makes a shot "unknown".
        WeaponPositionLookup::Set([](const Keltra::Events::EventArgs<>* args, Engine::Vector3& position) {
            const auto* shot = Keltra::Events::ArgsAs<ShotArgs>(args);
            if (shot) position = shot->value;
            return shot != nullptr;
        });
    }
};

// Counted from the first shot, the second comes at 6 seconds, the walker still hides at 10 and
// walks again by 15.2. Had the second shot restarted the 15 seconds, hiding would have lasted
// until 21.
TEST_F(PedestrianHiding, AShotNearbyHidesTheWalkerForFifteenSecondsNotExtended) {
    CameraAt({0, 2, -5});
    Pedestrian* walker = Walker();
    walker->SetNavigationProvider(
        std::make_shared<ListProvider>(std::vector<Engine::Vector3>{{0, 0.05f, 60}}));
    RunSeconds(3);
    FireAt({10, 1, 0});
    EXPECT_EQ(walker->currentState, PedestrianState::Hide);
    EXPECT_EQ(AnimatorState(walker), "Hide");
    // Gives the walker time to come to rest before its hiding place is noted.
    RunSeconds(1);
    const Engine::Vector3 hidden = walker->transform()->position();
    RunSeconds(5);
    FireAt({5, 1, 0});
    RunSeconds(4);
    EXPECT_EQ(walker->currentState, PedestrianState::Hide);
    EXPECT_LT(Engine::Vector3::Distance(walker->transform()->position(), hidden), 0.05f);
    RunSeconds(5.2);
    EXPECT_EQ(walker->currentState, PedestrianState::Walk);
    EXPECT_EQ(AnimatorState(walker), "Movement");
    RunSeconds(3);
    EXPECT_GT(Engine::Vector3::Distance(walker->transform()->position(), hidden), 1.0f);
}

// A shot 25 units away is out of range, where 10 was within it. The int payload and the event
// without one both fail in the lookup.
TEST_F(PedestrianHiding, AShotFartherAwayOrUnknownChangesNothing) {
    Pedestrian* walker = Walker();
    Frames(2);
    FireAt({25, 0, 0});
    EventSystem::CallEvent(GameEvent::WeaponFired, Keltra::Events::EventArgs<int>(3));
    EventSystem::CallEvent(GameEvent::WeaponFired);
    EXPECT_EQ(walker->currentState, PedestrianState::Walk);
    EXPECT_EQ(AnimatorState(walker), "Movement");
}

TEST_F(PedestrianHiding, WithoutALookupShotsAreIgnored) {
    // Must follow SetUp, which installs the lookup. The shot is one unit away, so distance cannot
    // be why it is ignored.
    WeaponPositionLookup::ResetForTesting();
    Pedestrian* walker = Walker();
    Frames(2);
    FireAt({1, 0, 0});
    EXPECT_EQ(walker->currentState, PedestrianState::Walk);
}

TEST_F(PedestrianHiding, AWalkerKilledWhileHidingStaysDead) {
    Pedestrian* walker = Walker();
    // Keeps the corpse past the 17 seconds that follow the shot. The hiding period runs out in
    // that time and must not turn the dead walker back to Walk.
    walker->cleanupAfterDeathDelay = 30;
    Frames(2);
    FireAt({1, 0, 0});
    RunSeconds(2);
    walker->Kill("Player", "Explosive");
    RunSeconds(15);
    EXPECT_EQ(walker->currentState, PedestrianState::Dead);
    EXPECT_EQ(AnimatorState(walker), "Death_Explosion");
    FireAt({1, 0, 0});
    EXPECT_EQ(walker->currentState, PedestrianState::Dead);
}

// ---- Map cells ----

TEST_F(PedestrianFixture, AWalkerGoesWithItsOwnCellOnly) {
    // Coordinates close to cell borders: 149 and 51 give cell (1, 1), 250 and 50 give (2, 0).
    // Cutting 1.49 and 0.51 down to whole numbers would put North in (1, 0), so that cell is
    // unloaded first and must remove nobody.
    StandingWalker({149, 0, 51}, "North");
    StandingWalker({250, 0, 50}, "East");
    EXPECT_EQ(MapManager::PositionToMapFragment({250, 0, 50}), Engine::Vector2Int(2, 0));
    Frames(1);
    EventSystem::CallEvent(GameEvent::FragmentUnloading, CellArgs({1, 0}));
    Frames(1);
    EXPECT_NE(Engine::GameObject::Find("North"), nullptr);
    EXPECT_NE(Engine::GameObject::Find("East"), nullptr);
    EventSystem::CallEvent(GameEvent::FragmentUnloading, CellArgs({1, 1}));
    Frames(1);
    EXPECT_EQ(Engine::GameObject::Find("North"), nullptr);
    EXPECT_NE(Engine::GameObject::Find("East"), nullptr);
    EventSystem::CallEvent(GameEvent::FragmentUnloading, CellArgs({2, 0}));
    Frames(1);
    EXPECT_EQ(Engine::GameObject::Find("East"), nullptr);
}

// Walkers removed by one unloading while the bus still walks the listeners after them.
TEST_F(PedestrianFixture, ManyWalkersOfOneCellLeaveInOneDispatch) {
    for (int i = 0; i < 6; ++i) StandingWalker({10.0f + i, 0.05f, 10}, "Walker" + std::to_string(i));
    Frames(1);
    struct Late {
        int calls = 0;
        void OnUnloading(const Keltra::Events::EventArgs<>*) { ++calls; }
    } late;
    // Registered after the walkers, so its single call shows that the dispatch got past them
    // although they were removing themselves.
    EventSystem::RegisterEventListener(GameEvent::FragmentUnloading, Listener::Of(&late, &Late::OnUnloading));
    EventSystem::CallEvent(GameEvent::FragmentUnloading, CellArgs({0, 0}));
    EventSystem::UnRegisterEventListener(GameEvent::FragmentUnloading,
                                         Listener::Of(&late, &Late::OnUnloading));
    EXPECT_EQ(late.calls, 1);
    Frames(2);
    EXPECT_EQ(Keltra::Pedestrians::Pedestrian::AliveCount(), 0);
    // With the walkers gone, a listener left behind by one of them would be called here.
    EventSystem::CallEvent(GameEvent::FragmentUnloading, CellArgs({0, 0}));
}

// ---- Console ----

TEST_F(PedestrianFixture, PedInfoDescribesTheWalker) {
    CameraAt({0, 2, -5});
    StandingWalker({1, 0.05f, 2});
    RunSeconds(2.5);
    const std::string info = Info("Walker");
    ASSERT_TRUE(Has(info, "ped Walker position=")) << info;
    // "ped Walker position=" is 20 characters long, so the value starts at 20 and runs to the next
    // space. Two commas in it mean three coordinates written without spaces between them.
    const std::string position = info.substr(20, info.find(' ', 20) - 20);
    EXPECT_EQ(std::count(position.begin(), position.end(), ','), 2) << info;
    EXPECT_TRUE(Has(info, " state=Walk anim=Movement speed=")) << info;
    EXPECT_TRUE(Has(info, " physics=on rate=")) << info;
    EXPECT_TRUE(Has(info, " health=100")) << info;
    EXPECT_EQ(info.find('('), std::string::npos);
    EXPECT_EQ(Info("Nobody"), "ped Nobody not found");
}

}  // namespace PedestrianTest
