/*
 * Supplies the world and the ready-made characters that the AI tests share. SetUp starts the
 * runtime and lays the floor, Box adds targets and walls, and MakeCharacter assembles a character
 * from components and gives it a behaviour last. Tests then move time forward and read the result
 * through the pointers in Character.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ai/AiBehaviour.h"
#include "engine/ai/AiBehaviourController.h"
#include "engine/ai/AiCharacterController.h"
#include "engine/ai/AiDamageReceiver.h"
#include "engine/ai/AiShooter.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/TestRuntime.h"

namespace AiTest {

// One AI character as content builds it: a 90 kg capsule with the controller, the receiver, a shooter
// whose weapon object sits at chest height, and the behaviour controller.
struct Character {
    // These pointers do not own anything. They all lead to one object and its components, so none
    // may be used once that object is destroyed.
    Engine::GameObject* object = nullptr;
    Engine::AiCharacterController* controller = nullptr;
    Engine::AiDamageReceiver* receiver = nullptr;
    Engine::AiShooter* shooter = nullptr;
    Engine::AiBehaviourController* brain = nullptr;
};

// A real headless runtime and Bullet world with a wide floor.
class AiTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // The box is 1 thick and centred at -0.5, which puts its top at height 0, where the
        // characters' feet are.
        Box("Floor", {0, -0.5f, 0}, {400, 1, 400});
    }

    static Engine::GameObject* Box(const std::string& name, Engine::Vector3 at, Engine::Vector3 size) {
        Engine::GameObject* go = Engine::GameObject::Create(name);
        go->transform()->SetPosition(at);
        go->AddComponent<Engine::BoxCollider>()->SetSize(size);
        return go;
    }

    // Builds a behaviour straight from JSON, so a test can state just the settings it depends on.
    static std::shared_ptr<const Engine::AiBehaviour> Behaviour(const Engine::Json& j) {
        return Engine::AiBehaviour::FromJson(j, "Test");
    }

    static Character MakeCharacter(const std::string& name, Engine::Vector3 at,
                                   std::shared_ptr<const Engine::AiBehaviour> behaviour) {
        Character c;
        c.object = Engine::GameObject::Create(name);
        c.object->transform()->SetPosition(at);
        auto* body = c.object->AddComponent<Engine::Rigidbody>();
        body->SetMass(90.0f);
        auto* capsule = c.object->AddComponent<Engine::CapsuleCollider>();
        // Half of the 1.8 height, so the capsule's lowest point lies at the object's origin and a
        // character placed at height 0 stands on the floor.
        capsule->SetCenter({0, 0.9f, 0});
        capsule->SetRadius(0.35f);
        capsule->SetHeight(1.8f);
        c.controller = c.object->AddComponent<Engine::AiCharacterController>();
        // Short, so that a test can wait for a dead body to be removed.
        c.controller->removeDelay = 2.0f;
        c.receiver = c.object->AddComponent<Engine::AiDamageReceiver>();
        // A child of the character, so it moves and turns along with it.
        Engine::GameObject* muzzle = Engine::GameObject::Create("Muzzle", c.object->transform());
        muzzle->transform()->SetLocalPosition({0.3f, 1.4f, 0.3f});
        c.shooter = c.object->AddComponent<Engine::AiShooter>();
        c.shooter->weaponObject = muzzle;
        c.brain = c.object->AddComponent<Engine::AiBehaviourController>();
        // Comes after the other components are in place. The behaviour may be null, which gives a
        // character that goes only where MoveTo sends it.
        c.brain->ChangeBehaviour(std::move(behaviour));
        return c;
    }

    // Height is dropped from both copies, so a body that has settled slightly above or below its
    // goal still counts as having arrived.
    static float FlatDistance(Engine::Vector3 a, Engine::Vector3 b) {
        a.y = b.y = 0.0f;
        return Engine::Vector3::Distance(a, b);
    }
};

}  // namespace AiTest
