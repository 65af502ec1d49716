// One short downward ray (0.3 m, the character's ground test) onto a 200 x 1 x 200 box and onto a
// triangle-mesh ground: through the engine's query, beside raw Bullet's ray test with its default convex cast
// (sub-simplex) and with its GJK cast, all in one run. Each figure is the median over rounds of 2,000 rays at
// spread points; the ratios are printed, and so is the worst distance error against the true height of the
// surface.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"

namespace {

using namespace Engine;

constexpr int kRays = 2000;
constexpr float kStart = 0.15f, kLength = 0.3f;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

Vector3 RayStart(int i) {
    return {-95.0f + 190.0f * ((i * 37) % kRays) / kRays + 0.37f, kStart,
            -95.0f + 190.0f * ((i * 91) % kRays) / kRays + 0.61f};
}

// The same surface as raw Bullet sees it: the box as the engine builds it (margin 0.04), or the two
// triangles.
struct RawWorld {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    btBoxShape box{btVector3(100, 0.5f, 100)};
    btTriangleIndexVertexArray* meshData = nullptr;
    std::unique_ptr<btBvhTriangleMeshShape> mesh;
    std::vector<float> vertices{-100, 0, -100, 100, 0, -100, 100, 0, 100, -100, 0, 100};
    std::vector<int> indices{0, 2, 1, 0, 3, 2};
    btCollisionObject object;

    explicit RawWorld(bool useMesh) {
        btTransform pose;
        pose.setIdentity();
        if (useMesh) {
            meshData = new btTriangleIndexVertexArray(2, indices.data(), 3 * sizeof(int), 4, vertices.data(),
                                                      3 * sizeof(float));
            mesh = std::make_unique<btBvhTriangleMeshShape>(meshData, true);
            object.setCollisionShape(mesh.get());
        } else {
            box.setMargin(0.04f);
            pose.setOrigin(btVector3(0, -0.5f, 0));
            object.setCollisionShape(&box);
        }
        object.setWorldTransform(pose);
        world.addCollisionObject(&object);
        world.updateAabbs();
    }
    ~RawWorld() {
        world.removeCollisionObject(&object);
        mesh.reset();
        delete meshData;
    }
    // Returns the hit's distance along the ray, or -1.
    float Cast(const Vector3& from, unsigned flags) {
        const btVector3 a(from.x, from.y, from.z), b(from.x, from.y - kLength, from.z);
        btCollisionWorld::ClosestRayResultCallback cb(a, b);
        cb.m_flags = flags;
        world.rayTest(a, b, cb);
        return cb.hasHit() ? cb.m_closestHitFraction * kLength : -1.0f;
    }
};

struct Figures {
    std::vector<double> ns;
    float worst = 0;
    int misses = 0;
    template <class F>
    void Round(F&& cast) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kRays; ++i) {
            const float d = cast(RayStart(i));
            if (d < 0)
                ++misses;
            else
                worst = std::max(worst, std::fabs(d - kStart));
        }
        ns.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                     kRays);
    }
};

void BM_ShortGroundRay(benchmark::State& state) {
    const bool mesh = state.range(0) != 0;
    state.SetLabel(mesh ? "triangle mesh" : "200 x 1 x 200 box");
    Runtime runtime;
    GameObject* ground = GameObject::Create("Ground");
    if (mesh) {
        ground->AddComponent<MeshCollider>()->SetMesh(
            {{-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100}}, {0, 2, 1, 0, 3, 2});
    } else {
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({200, 1, 200});
    }
    runtime.Tick();
    RawWorld raw(mesh);
    Figures engine, subSimplex, gjk;
    for (auto _ : state) {
        engine.Round([](const Vector3& from) {
            RaycastHit hit;
            return Physics::Raycast(from, Vector3::down(), hit, kLength) ? hit.distance : -1.0f;
        });
        subSimplex.Round([&](const Vector3& from) {
            return raw.Cast(from, btTriangleRaycastCallback::kF_UseSubSimplexConvexCastRaytest);
        });
        gjk.Round([&](const Vector3& from) {
            return raw.Cast(from, btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest);
        });
    }
    const double e = Median(engine.ns), s = Median(subSimplex.ns), g = Median(gjk.ns);
    state.counters["engine_ns"] = e;
    state.counters["bullet_default_ns"] = s;
    state.counters["bullet_gjk_ns"] = g;
    state.counters["engine_vs_default"] = e / s;
    state.counters["engine_vs_gjk"] = e / g;
    state.counters["goal_ns"] = 1000;
    state.counters["engine_worst_err"] = engine.worst;
    state.counters["default_worst_err"] = subSimplex.worst;
    state.counters["gjk_worst_err"] = gjk.worst;
    state.counters["engine_misses"] = engine.misses;
    state.counters["default_misses"] = subSimplex.misses;
}
BENCHMARK(BM_ShortGroundRay)->ArgName("mesh")->Arg(0)->Arg(1)->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
