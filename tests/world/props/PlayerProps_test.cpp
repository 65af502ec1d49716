/*
 * Covers three components tied to possession and to the player's whereabouts: one kills units left
 * far behind, one destroys a vehicle once it is left, and one releases a possessed object when it
 * is destroyed. The fixture spawns a player character, and helpers add a possessed vehicle or a
 * distant unit. Since objects vanish during these tests, handles that turn empty on destruction
 * are used to see what survived. Frames are run between action and check because destruction and
 * possession are partly deferred.
 */
#include <gtest/gtest.h>

#include "tests/gameflow/FakeControllable.h"
#include "tests/gameflow/player/CharacterFixture.h"
#include "tests/world/props/PropsFixture.h"
#include "world/props/CurrentlyPossessedObject.h"
#include "world/props/DestroyOnUnpossess.h"
#include "world/props/KillWhenFarFromPlayer.h"

using Engine::Vector3;
using GameflowTest::FakeVehicle;
using Keltra::Events::EventSystem;
using Keltra::Props::CurrentlyPossessedObject;
using Keltra::Props::DestroyOnUnpossess;
using Keltra::Props::KillWhenFarFromPlayer;
using PropsTest::RecordingUnit;

namespace {

class PlayerPropsTest : public PlayerTest::CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        character = Spawn();
    }
    FakeVehicle* PossessedCar() {
        FakeVehicle* car = GameflowTest::FakeControllable::Create<FakeVehicle>("Car");
        EventSystem::CallEvent(GameEvent::PossessControllable,
                               PossessControllableEventArgs(car, false, true));
        Frames(3);
        // Possession is requested by an event and takes effect during the frames above; tests that
        // leave or destroy the car depend on it having worked.
        EXPECT_EQ(PossessingManager::CurrentlyPossessed(), car);
        return car;
    }
    // A unit `distance` units east of the player, watched from far away.
    KillWhenFarFromPlayer* Stray(float distance, bool destroyAfterKill = true) {
        Engine::GameObject* go = Engine::GameObject::Create("Stray");
        go->transform()->SetPosition({distance, 0, 0});
        unit = go->AddComponent<RecordingUnit>();
        auto* watcher = go->AddComponent<KillWhenFarFromPlayer>();
        watcher->destroyAfterKill = destroyAfterKill;
        return watcher;
    }

    PlayerCharacter* character = nullptr;
    // Belongs to the latest Stray and dangles once that object is destroyed, so read it only while
    // the object lives.
    RecordingUnit* unit = nullptr;
};

}  // namespace

TEST_F(PlayerPropsTest, AUnitLeftFarBehindIsKilledAndRemovedInOneFrame) {
    struct Case {
        float distance;
        bool destroyAfterKill;
        int kills;
        bool objectStays;
        bool watcherStays;
    };
    // The limit lies between 59 and 61 units. Beyond it the watcher always goes, while its object
    // goes only with destroyAfterKill; within it nothing changes.
    const Case cases[] = {
        {61.0f, true, 1, false, false},
        {61.0f, false, 1, true, false},
        {59.0f, true, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << (c.destroyAfterKill ? " destroy" : " keep"));
        KillWhenFarFromPlayer* watcher = Stray(c.distance, c.destroyAfterKill);
        // Handles are taken before the frame runs, because the raw watcher pointer may be dead
        // afterwards.
        Engine::Handle<Engine::GameObject> object(watcher->gameObject());
        Engine::Handle<KillWhenFarFromPlayer> watcherHandle(watcher);
        Frames(1);
        EXPECT_EQ(static_cast<bool>(object), c.objectStays);
        EXPECT_EQ(static_cast<bool>(watcherHandle), c.watcherStays);
        // The recording unit disappears together with its object, so kills can be read only in the
        // rows where the object stays.
        if (object) {
            EXPECT_EQ(unit->kills, c.kills);
            if (c.kills) {
                EXPECT_EQ(unit->killInstigator, "Other");
            }
            Frames(5);
            EXPECT_EQ(unit->kills, c.kills);  // killed once only
            Engine::Object::Destroy(object.Get());
            Frames(1);
        }
    }
}

TEST_F(PlayerPropsTest, WithoutAUnitTheWatcherRemovesItsObjectAndWithoutAPlayerItWaits) {
    Engine::GameObject* bare = Engine::GameObject::Create("Bare");
    bare->AddComponent<KillWhenFarFromPlayer>();
    Engine::Handle<Engine::GameObject> bareHandle(bare);
    Frames(1);
    EXPECT_FALSE(bareHandle);

    // With no player set there is nothing to measure from, so even a unit 500 units away must be
    // left alone.
    Player::CharacterUnSet();
    Stray(500.0f);
    Frames(3);
    EXPECT_EQ(unit->kills, 0);
}

TEST_F(PlayerPropsTest, AVehicleLeftByThePlayerIsSwitchedOffAtOnceAndDestroyedLater) {
    FakeVehicle* car = PossessedCar();
    car->gameObject()->AddComponent<DestroyOnUnpossess>();
    Engine::Handle<Engine::GameObject> carObject(car->gameObject());

    car->Unpossessed();
    // Leaving the vehicle hides it within the call itself, while the object stays alive until a
    // later frame destroys it.
    EXPECT_FALSE(car->gameObject()->activeSelf());
    EXPECT_TRUE(carObject);
    Frames(3);
    EXPECT_FALSE(carObject);
}

TEST_F(PlayerPropsTest, TheQueuedDestroyIsSkippedOnceTheComponentIsGone) {
    FakeVehicle* car = PossessedCar();
    auto* marker = car->gameObject()->AddComponent<DestroyOnUnpossess>();
    Engine::Handle<Engine::GameObject> carObject(car->gameObject());
    car->Unpossessed();
    // Gone before the queue gets to it (a deferred destroy issued between frames would only land at the
    // end of the frame in which the queued action runs).
    Engine::Object::DestroyImmediate(marker);
    Frames(4);
    ASSERT_TRUE(carObject);
    // The car was switched off inside Unpossessed, before the marker went, so it stays off even
    // though its destruction is dropped.
    EXPECT_FALSE(carObject->activeSelf());
}

TEST_F(PlayerPropsTest, DestroyOnUnpossessNeedsAControllable) {
    Engine::GameObject* go = Engine::GameObject::Create("Crate");
    Engine::Handle<DestroyOnUnpossess> marker(go->AddComponent<DestroyOnUnpossess>());
    Frames(1);
    // Without a controllable to watch, the component removes only itself and leaves the object in
    // place.
    EXPECT_FALSE(marker);
    EXPECT_TRUE(Engine::Object::IsAlive(go));
}

TEST_F(PlayerPropsTest, DestroyingThePossessedObjectReleasesItOnce) {
    struct Case {
        const char* what;
        bool car;
        int raises;  // the character also announces its own release when destroyed while possessed
    };
    for (const Case& c : {Case{"fake vehicle", true, 1}, Case{"player character", false, 2}}) {
        SCOPED_TRACE(c.what);
        FakeVehicle* car = c.car ? PossessedCar() : nullptr;
        IControllable* controllable = car ? static_cast<IControllable*>(car) : character;
        Engine::GameObject* holder = car ? car->gameObject() : character->gameObject();
        int releases = 0;
        // The lambda holds a reference to a local of this pass, which works because the
        // controllable is destroyed before the pass ends.
        controllable->OnUnPossessed.Connect([&releases](IControllable*) { ++releases; });
        holder->AddComponent<CurrentlyPossessedObject>()->SetInfo(controllable);
        // Setting up possession raises events of its own; clearing them leaves only those caused
        // by the destruction.
        raised.clear();

        Engine::Object::Destroy(holder);
        Frames(1);
        EXPECT_EQ(Count(GameEvent::UnPossessControllable), c.raises);
        // Possession's listener and the component both release it; the second call changes nothing.
        EXPECT_EQ(releases, 1);
        EXPECT_EQ(PossessingManager::CurrentlyPossessed(), nullptr);
        if (!c.car) {
            EXPECT_FALSE(Player::IsCharacterSet());
        }
        // After the car case nothing is possessed any more, and the second case needs a possessed
        // player character to destroy.
        if (c.car) character = Spawn();
    }
}

TEST_F(PlayerPropsTest, RemovedMarkersAndEmptyMarkersRaiseNothing) {
    FakeVehicle* car = PossessedCar();
    auto* marker = car->gameObject()->AddComponent<CurrentlyPossessedObject>();
    marker->SetInfo(car);
    marker->Remove();
    Frames(1);
    // This marker never gets SetInfo, so it has nothing to release when the car is destroyed.
    car->gameObject()->AddComponent<CurrentlyPossessedObject>();
    raised.clear();
    Engine::Object::Destroy(car->gameObject());
    Frames(1);
    EXPECT_EQ(Count(GameEvent::UnPossessControllable), 0);
}
