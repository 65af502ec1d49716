#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "tests/gameflow/player/CharacterFixture.h"
#include "tests/world/navigation/NavigationFixture.h"
#include "world/direction/DirectionArrow.h"
#include "world/direction/DirectionManager.h"

namespace DirectionTest {

using Keltra::Direction::DirectionArrow;
using Keltra::Direction::DirectionManager;

// The player on foot at the origin, a small "Roads.Player" line along z = 5 from x = 0 to x = 41 (and a
// spur to x = 41, z = 15), the route manager with the real arrow template, and the city reported loaded.
class RouteTest : public PlayerTest::CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        NavigationTesting::MakeManager({
            {"Roads.Player", 1, {0, 0, 5}, {2}},
            {"Roads.Player", 2, {20, 0, 5}, {1, 3}},
            {"Roads.Player", 3, {41, 0, 5}, {2, 4}},
            {"Roads.Player", 4, {41, 0, 15}, {3}},
        });
        Engine::GameObject* go = Engine::GameObject::Create("DirectionManager");
        manager = go->AddComponent<DirectionManager>();
        manager->directionArrowPrefab.key = "DirectionArrow";
        character = Spawn();
        Raise(GameEvent::PlayerSpawned);
        Raise(GameEvent::GameSceneLoaded, Keltra::Events::EventArgs<std::string>("NewCity"));
    }

    static void Raise(const char* event) { Keltra::Events::EventSystem::CallEvent(event); }
    static void Raise(const char* event, const Keltra::Events::EventArgs<>& args) {
        Keltra::Events::EventSystem::CallEvent(event, args);
    }
    static void Target(Engine::Vector3 at) {
        Raise(GameEvent::DirectionSetTarget, Keltra::Events::EventArgs<Engine::Vector3>(at));
    }
    static void Target(Engine::Transform* object) {
        Raise(GameEvent::DirectionSetTarget, Keltra::Events::EventArgs<Engine::Transform*>(object));
    }
    // Frames until `done` holds, at most `limit`; false when it never did.
    template <class Predicate>
    bool FramesUntil(Predicate done, int limit = 30) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    // One refresh interval and a frame to spare.
    void Refresh() { Frames(7); }
    static const std::vector<Engine::Vector3>& Path() { return DirectionManager::GetCurrentTargetPath(); }

    DirectionManager* manager = nullptr;
    PlayerCharacter* character = nullptr;
};

}  // namespace DirectionTest
