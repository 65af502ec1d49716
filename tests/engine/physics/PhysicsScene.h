/*
 * Builds the objects the physics tests simulate and records what the engine tells them. A test
 * places a ground, boxes or a car, adds a recorder to each object it watches, steps the simulation
 * and then reads the events back in order of arrival. The recorder has to be added before the
 * steps of interest, since it knows only the callbacks it received itself.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "tests/support/TestRuntime.h"

namespace PhysicsTest {

using namespace Engine;

// Records the physics callbacks its object receives.
class Probe : public Behaviour {
public:
    struct Event {
        std::string kind;
        Collider* other = nullptr;
        // Stays default-built for trigger events, which carry only the other collider.
        Collision collision;
    };
    std::vector<Event> events;
    void OnCollisionEnter(const Collision& c) override {
        events.push_back({"CollisionEnter", c.collider, c});
    }
    void OnCollisionExit(const Collision& c) override { events.push_back({"CollisionExit", c.collider, c}); }
    void OnTriggerEnter(Collider* other) override { events.push_back({"TriggerEnter", other, {}}); }
    void OnTriggerExit(Collider* other) override { events.push_back({"TriggerExit", other, {}}); }
    int Count(const std::string& kind) const {
        int n = 0;
        for (const auto& e : events) n += e.kind == kind;
        return n;
    }
};

// A wide box whose top face is the plane y = 0, tilted about X by `slopeDegrees`.
inline GameObject* MakeGround(float slopeDegrees = 0.0f, float size = 200.0f) {
    GameObject* go = GameObject::Create("Ground");
    go->transform()->SetRotation(Quaternion::Euler(slopeDegrees, 0, 0));
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize({size, 1, size});
    // The box is 1 high, so a centre at -0.5 puts its top face through the object's origin. The
    // tilt turns about that origin, so the surface passes through (0, 0, 0) at any slope.
    box->SetCenter({0, -0.5f, 0});
    return go;
}

// Position is the box's centre: a unit box at y = 1.5 has its bottom at 1. A mass of 0 or less
// adds no Rigidbody.
inline GameObject* MakeBox(const std::string& name, const Vector3& position, float mass,
                           const Vector3& size = Vector3::one()) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(position);
    go->AddComponent<BoxCollider>()->SetSize(size);
    if (mass > 0) go->AddComponent<Rigidbody>()->SetMass(mass);
    return go;
}

struct Car {
    GameObject* root = nullptr;
    Rigidbody* body = nullptr;
    std::vector<WheelCollider*> wheels;  // front left, front right, rear left, rear right

    Vector3 Forward() const { return root->transform()->forward(); }
    // Signed: rolling backwards gives a negative value and sideways sliding adds nothing. Needs a
    // car made with a body, as body is null otherwise.
    float Speed() const { return Vector3::Dot(body->velocity(), Forward()); }
    // Each rear wheel gets the full value, so Drive(400) asks for 800 in total.
    void Drive(float rearTorque) {
        wheels[2]->motorTorque = rearTorque;
        wheels[3]->motorTorque = rearTorque;
    }
    void Steer(float degrees) {
        wheels[0]->steerAngle = degrees;
        wheels[1]->steerAngle = degrees;
    }
    void Brake(float torque) {
        for (auto* w : wheels) w->brakeTorque = torque;
    }
};

// A 1000 kg car: a body box above four wheels whose suspension tops sit at the root's height.
inline Car MakeCar(const Vector3& position, const Quaternion& rotation = Quaternion::identity(),
                   float drag = 0.5f, bool withBody = true) {
    Car car;
    car.root = GameObject::Create("Car");
    car.root->transform()->SetPositionAndRotation(position, rotation);
    auto* box = car.root->AddComponent<BoxCollider>();
    box->SetSize({1.8f, 0.5f, 4.0f});
    box->SetCenter({0, 0.2f, 0});
    // This order fixes the indices in wheels: Steer turns 0 and 1, at z = 1.3, and Drive powers 2
    // and 3, at z = -1.3.
    const Vector3 offsets[4] = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};
    for (const Vector3& offset : offsets) {
        GameObject* w = GameObject::Create("Wheel", car.root->transform());
        w->transform()->SetLocalPosition(offset);
        auto* wheel = w->AddComponent<WheelCollider>();
        wheel->radius = 0.35f;
        car.wheels.push_back(wheel);
    }
    if (withBody) {
        car.body = car.root->AddComponent<Rigidbody>();
        car.body->SetMass(1000);
        car.body->SetDrag(drag);
    }
    return car;
}

}  // namespace PhysicsTest
