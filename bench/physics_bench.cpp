// One physics step of 50 cars on raycast wheels and 100 walking capsules on a triangle-mesh ground: through
// our physics layer, and the same scene driven by raw Bullet calls in the same run. The difference is the
// layer's cost (transform sync, compound bookkeeping, contact and trigger scan); the frame budget is 16.7 ms.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace {

constexpr int kCars = 50;
constexpr int kCapsules = 100;
constexpr float kStep = 0.02f;
// Cells per side, so a side has 41 vertices: 41 * 41 = 1681 vertices and 40 * 40 * 2 = 3200
// triangles, each cell 10 units wide.
constexpr int kGrid = 40;
constexpr float kGroundSize = 400.0f;

// Wheels 0 and 1 sit at the front (+z), 2 and 3 at the rear. Both scenes rely on this order: k < 2
// steers, k >= 2 drives.
const float kWheelX[4] = {-0.8f, 0.8f, -0.8f, 0.8f};
const float kWheelZ[4] = {1.3f, 1.3f, -1.3f, -1.3f};
constexpr float kRadius = 0.35f, kTravel = 0.3f, kSpring = 35000, kDamper = 4500, kTorque = 300, kSteer = 10;

// Appends flat xyz floats and index triples, row by row with x running fastest. Both scenes build
// their ground from it, so the terrain is identical; heights stay within 0.3 of zero.
void GroundMesh(std::vector<float>& vertices, std::vector<int>& triangles) {
    for (int z = 0; z <= kGrid; ++z)
        for (int x = 0; x <= kGrid; ++x) {
            const float fx = -kGroundSize / 2 + kGroundSize * x / kGrid,
                        fz = -kGroundSize / 2 + kGroundSize * z / kGrid;
            vertices.insert(vertices.end(), {fx, 0.3f * std::sin(fx * 0.05f) * std::cos(fz * 0.05f), fz});
        }
    for (int z = 0; z < kGrid; ++z)
        for (int x = 0; x < kGrid; ++x) {
            // The first cell has i = 0 and gives triangles 0, 41, 1 and 1, 41, 42. This winding
            // makes the face normals point up.
            const int i = z * (kGrid + 1) + x;
            triangles.insert(triangles.end(), {i, i + kGrid + 1, i + 1, i + 1, i + kGrid + 1, i + kGrid + 2});
        }
}

// Ten cars to a row, and the integer division i / 10 picks the row: car 49 starts at x = -100 +
// 225 = 125, z = -60 + 120 = 60.
Engine::Vector3 CarStart(int i) {
    return {-100.0f + 25.0f * (i % 10), 0.8f, -60.0f + 30.0f * (i / 10)};
}
Engine::Vector3 CapsuleStart(int i) {
    return {-95.0f + 19.0f * (i % 10), 1.2f, 60.0f + 8.0f * (i / 10)};
}
// Capsules walk in slow circles, as pedestrians would, so nothing falls asleep.
Engine::Vector3 Walk(int i, int step) {
    // The angle grows 0.01 rad per 0.02 s step, so a circle takes about 628 steps and, at 1.5
    // units/s, is 3 units in radius. Adding i shifts each capsule's phase by one radian from the
    // one before.
    const float a = 0.01f * step + i;
    return {1.5f * std::cos(a), 0, 1.5f * std::sin(a)};
}

// ---- our layer ----

struct LayerScene {
    // Declared first, so the runtime exists before the constructor body creates objects and
    // outlives the pointers below.
    Engine::Runtime runtime;
    std::vector<Engine::Rigidbody*> capsules;
    int step = 0;

    LayerScene() {
        using namespace Engine;
        std::vector<float> v;
        std::vector<int> t;
        GroundMesh(v, t);
        std::vector<Vector3> vertices;
        for (size_t i = 0; i < v.size(); i += 3) vertices.push_back({v[i], v[i + 1], v[i + 2]});
        GameObject::Create("Ground")->AddComponent<MeshCollider>()->SetMesh(vertices, t);
        for (int i = 0; i < kCars; ++i) {
            GameObject* car = GameObject::Create("Car");
            car->transform()->SetPosition(CarStart(i));
            auto* box = car->AddComponent<BoxCollider>();
            // Full size here; the raw scene's btBoxShape takes half extents, 0.9, 0.25 and 2.0,
            // for the same box.
            box->SetSize({1.8f, 0.5f, 4.0f});
            box->SetCenter({0, 0.2f, 0});
            for (int k = 0; k < 4; ++k) {
                GameObject* w = GameObject::Create("Wheel", car->transform());
                w->transform()->SetLocalPosition({kWheelX[k], 0, kWheelZ[k]});
                auto* wheel = w->AddComponent<WheelCollider>();
                wheel->radius = kRadius;
                wheel->suspensionDistance = kTravel;
                // The 0.5 is the rest point as a part of the travel, matching kTravel * 0.5 in
                // RawScene::Wheels.
                wheel->suspensionSpring = {kSpring, kDamper, 0.5f};
                if (k >= 2) wheel->motorTorque = kTorque;
                if (k < 2) wheel->steerAngle = kSteer;
            }
            auto* rb = car->AddComponent<Rigidbody>();
            rb->SetMass(1000);
            rb->SetDrag(0.1f);
        }
        for (int i = 0; i < kCapsules; ++i) {
            GameObject* p = GameObject::Create("Walker");
            p->transform()->SetPosition(CapsuleStart(i));
            auto* capsule = p->AddComponent<CapsuleCollider>();
            capsule->SetHeight(1.8f);
            capsule->SetRadius(0.3f);
            auto* rb = p->AddComponent<Rigidbody>();
            rb->SetMass(80);
            rb->SetFreezeRotation(true);
            capsules.push_back(rb);
        }
        // Two seconds of simulated time for the cars to drop and settle before timing. The raw
        // scene runs the same count, so both enter the timed loop with step at 100 and the same
        // walk phases.
        for (int i = 0; i < 100; ++i) Step();
    }

    void Step() {
        for (int i = 0; i < kCapsules; ++i) {
            const Engine::Vector3 v = capsules[i]->velocity();
            const Engine::Vector3 walk = Walk(i, step);
            // Only the horizontal velocity is replaced; keeping v.y lets gravity and ground
            // contact go on acting on the capsule.
            capsules[i]->SetVelocity({walk.x, v.y, walk.z});
        }
        // Steps the physics world directly instead of running a runtime frame, to stand beside
        // stepSimulation in the raw scene.
        Engine::PhysicsWorld::Current().OnFixedStep(kStep);
        ++step;
    }
};

// ---- raw Bullet ----

struct ClosestExcept : btCollisionWorld::ClosestRayResultCallback {
    const btCollisionObject* self;
    ClosestExcept(const btVector3& from, const btVector3& to, const btCollisionObject* s)
        : ClosestRayResultCallback(from, to), self(s) {}
    // Wheel rays start inside the car's own box (0.2 below its centre, half height 0.25), so the
    // car is filtered out before its shape is tested.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != self && ClosestRayResultCallback::needsCollision(proxy);
    }
};

struct RawScene {
    // The world keeps pointers to these four objects, so they must be declared before it and be
    // destroyed after it.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    // Bullet's index array points into these two vectors without copying them, so they must not be
    // resized once the mesh is built.
    std::vector<float> vertices;
    std::vector<int> triangles;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    // Owns the shapes, and is declared before the objects so that the bodies using them are
    // destroyed first.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btRigidBody*> cars, capsules;
    int step = 0;

    btRigidBody* AddBody(btCollisionShape* shape, float mass, const btVector3& at) {
        btVector3 inertia(0, 0, 0);
        shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        auto body = std::make_unique<btRigidBody>(info);
        // There is no motion state to supply a pose, so it is set by hand, before addRigidBody
        // computes the bounds for the broadphase.
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        body->setSleepingThresholds(0.1f, 0.1f);
        btRigidBody* raw = body.get();
        world.addRigidBody(raw);
        objects.push_back(std::move(body));
        return raw;
    }

    RawScene() {
        // Set before bodies are added, since addRigidBody hands each one the world's gravity,
        // which Wheels later reads back.
        world.setGravity(btVector3(0, -9.81f, 0));
        GroundMesh(vertices, triangles);
        mesh = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(triangles.size() / 3), triangles.data(), 3 * static_cast<int>(sizeof(int)),
            static_cast<int>(vertices.size() / 3), vertices.data(), 3 * static_cast<int>(sizeof(float)));
        shapes.push_back(std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true));
        auto ground = std::make_unique<btCollisionObject>();
        ground->setCollisionShape(shapes.back().get());
        world.addCollisionObject(ground.get());
        objects.push_back(std::move(ground));
        for (int i = 0; i < kCars; ++i) {
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.9f, 0.25f, 2.0f)));
            auto compound = std::make_unique<btCompoundShape>();
            compound->addChildShape(btTransform::getIdentity(), shapes.back().get());
            // The plain pointer is taken before the move empties compound. The child box is
            // already held in shapes, because a compound does not own its children.
            btCollisionShape* shape = compound.get();
            shapes.push_back(std::move(compound));
            const Engine::Vector3 p = CarStart(i);
            // The body's origin is the box centre here, while the layer's car has its box raised
            // 0.2 above the object, hence the added 0.2.
            cars.push_back(AddBody(shape, 1000, btVector3(p.x, p.y + 0.2f, p.z)));
        }
        for (int i = 0; i < kCapsules; ++i) {
            // Bullet's capsule height leaves out the end caps: 1.2 + 2 * 0.3 = 1.8, the height
            // given to the layer's capsule.
            shapes.push_back(std::make_unique<btCapsuleShape>(0.3f, 1.2f));
            auto compound = std::make_unique<btCompoundShape>();
            compound->addChildShape(btTransform::getIdentity(), shapes.back().get());
            btCollisionShape* shape = compound.get();
            shapes.push_back(std::move(compound));
            const Engine::Vector3 p = CapsuleStart(i);
            btRigidBody* body = AddBody(shape, 80, btVector3(p.x, p.y, p.z));
            body->setAngularFactor(0);
            capsules.push_back(body);
        }
        for (int i = 0; i < 100; ++i) Step();
    }

    // The same wheel model as the layer's, written against Bullet directly.
    void Wheels(btRigidBody* car) {
        const btTransform pose = car->getWorldTransform();
        const btVector3 up = pose.getBasis().getColumn(1);
        btVector3 contacts[4], normals[4];
        float loads[4];
        int grounded = 0;
        for (int k = 0; k < 4; ++k) {
            loads[k] = 0;
            // The -0.2 undoes the raised body origin, so the wheel mounts at the same height as in
            // the layer scene.
            const btVector3 top = pose * btVector3(kWheelX[k], -0.2f, kWheelZ[k]);
            const btVector3 end = top - up * (kTravel + kRadius);
            ClosestExcept ray(top, end, car);
            world.rayTest(top, end, ray);
            // A hit fraction is turned into suspension extension by removing the wheel radius: 0.7
            // of the 0.65 ray is 0.455, less 0.35 leaves 0.105.
            if (!ray.hasHit()) continue;
            const float extension =
                std::clamp(ray.m_closestHitFraction * (kTravel + kRadius) - kRadius, 0.0f, kTravel);
            const btVector3 rel = ray.m_hitPointWorld - car->getCenterOfMassPosition();
            const float speedUp = car->getVelocityInLocalPoint(rel).dot(up);
            // The spring is neutral at half travel, 0.15. At extension 0.08 and no vertical speed
            // it gives 35000 * 0.07 = 2450, about a quarter of the car's weight; rising at 0.2
            // takes off 900. The floor at zero keeps the suspension from pulling the car down.
            const float force = std::max(0.0f, kSpring * (kTravel * 0.5f - extension) - kDamper * speedUp);
            car->applyForce(up * force, rel);
            contacts[k] = ray.m_hitPointWorld;
            normals[k] = ray.m_hitNormalWorld;
            loads[k] = force;
            ++grounded;
        }
        if (!grounded) return;
        // Read after every suspension force is in and before any tyre force, so each wheel
        // predicts from the same total and the loop order does not affect the prediction.
        const btVector3 baseForce = car->getTotalForce();
        for (int k = 0; k < 4; ++k) {
            // Also skips wheels whose ray missed; their contact and normal were not filled in.
            if (loads[k] <= 0) continue;
            const btQuaternion steer(up, k < 2 ? kSteer * SIMD_RADS_PER_DEG : 0);
            btVector3 forward = quatRotate(steer * pose.getRotation(), btVector3(0, 0, 1));
            // Laid into the ground plane, so drive and side forces act along the surface.
            forward = (forward - normals[k] * forward.dot(normals[k])).normalized();
            const btVector3 side = normals[k].cross(forward);
            const btVector3 rel = contacts[k] - car->getCenterOfMassPosition();
            // The point's velocity as suspension and gravity will leave it after this step.
            // Gravity is added separately because Bullet applies it only inside stepSimulation.
            const btVector3 v = car->getVelocityInLocalPoint(rel) +
                                (baseForce * car->getInvMass() + car->getGravity()) * kStep;
            const float share = 1.0f / grounded;
            // Effective mass at the contact along side, split among the grounded wheels so that
            // together they do not overcorrect the slide.
            const float sideMass = share / car->computeImpulseDenominator(contacts[k], side);
            float longForce = k >= 2 ? kTorque / kRadius : 0.0f;
            // The force that would cancel the sideways speed in one step: with an effective share
            // of 250, a slide of 0.1 needs 250 * 0.1 / 0.02 = 1250.
            float sideForce = -v.dot(side) * sideMass / kStep;
            // Grip is limited to the wheel's load, for each direction separately. The drive force
            // of 300 / 0.35, about 857, passes at a load of 2450.
            longForce = std::clamp(longForce, -loads[k], loads[k]);
            sideForce = std::clamp(sideForce, -loads[k], loads[k]);
            car->applyForce(forward * longForce + side * sideForce, rel);
        }
    }

    void Step() {
        for (btRigidBody* car : cars) {
            // A sleeping body is not simulated, so each car is woken before its forces are
            // applied.
            car->activate(true);
            Wheels(car);
            // Drag applied by hand: 1 - 0.1 * 0.02 keeps 0.998 of the speed per step, for the
            // layer's SetDrag(0.1).
            car->setLinearVelocity(car->getLinearVelocity() * (1 - 0.1f * kStep));
            car->setAngularVelocity(car->getAngularVelocity() * (1 - 0.05f * kStep));
        }
        for (int i = 0; i < kCapsules; ++i) {
            const Engine::Vector3 walk = Walk(i, step);
            btRigidBody* c = capsules[i];
            c->activate(true);
            c->setLinearVelocity(btVector3(walk.x, c->getLinearVelocity().y(), walk.z));
        }
        // With zero substeps Bullet advances exactly once by the given time, without accumulating
        // or interpolating.
        world.stepSimulation(kStep, 0, kStep);
        ++step;
    }

    ~RawScene() {
        // The objects are destroyed before the world, which would otherwise still hold pointers to
        // them. Going from the back keeps the remaining indices valid, as a removal moves the last
        // entry into the gap.
        for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i)
            world.removeCollisionObject(world.getCollisionObjectArray()[i]);
    }
};

void BM_PhysicsStep_Layer(benchmark::State& state) {
    // Building and settling the scene happens outside the timed loop; one iteration is one step.
    LayerScene scene;
    for (auto _ : state) scene.Step();
}
BENCHMARK(BM_PhysicsStep_Layer)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStep_RawBullet(benchmark::State& state) {
    RawScene scene;
    for (auto _ : state) scene.Step();
}
BENCHMARK(BM_PhysicsStep_RawBullet)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
