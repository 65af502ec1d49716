#pragma once

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Texture2D.h"

namespace Engine {

// A simple particle effect drawn as camera-facing billboards (explosions, flames, smoke, sparks). Particles
// live in world space, so they stay where they were emitted when the emitter moves. The quality level's
// effect detail scales how many particles the rate and the burst emit.
class ParticleSystem : public Behaviour {
public:
    const char* TypeName() const override { return "ParticleSystem"; }
    ~ParticleSystem() override;

    struct MainModule {
        float duration = 5.0f;  // seconds of emission per cycle
        bool loop = true;
        bool playOnAwake = true;
        float startLifetime = 5.0f;
        float startSpeed = 5.0f;
        float startSize = 1.0f;
        Color startColor = Color::white();
        float gravityModifier = 0.0f;  // times 9.81 m/s^2 downward
        float simulationSpeed = 1.0f;
        int maxParticles = 1000;
        static void Reflect(Reflector<MainModule>& r);
    };
    struct EmissionModule {
        float rateOverTime = 10.0f;  // particles per second
        int burstCount = 0;          // emitted at the start of every cycle
        static void Reflect(Reflector<EmissionModule>& r);
    };
    struct ShapeModule {
        float angle = 25.0f;  // half-angle in degrees of the cone around the object's forward axis
        float radius = 0.0f;  // particles start within this distance of the object
        static void Reflect(Reflector<ShapeModule>& r);
    };
    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age = 0;
        float lifetime = 1;
        float size = 1;
        Color color = Color::white();
    };

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    // Over each particle's life its colour goes from its start colour to endColor and its size to
    // startSize * endSizeScale.
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    float endSizeScale = 1.0f;
    // Additive blending brightens what is behind (fire, flashes); otherwise alpha blending (smoke, dust).
    bool additive = false;
    // Null: a soft round spot.
    std::shared_ptr<Texture2D> texture;
    std::string texturePath;
    void SetTexturePath(const std::string& path);

    // Starts a new cycle unless already emitting.
    void Play();
    // Stops emitting; the particles alive finish their lives unless `clear`.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    // Emits `count` particles now (not scaled by the quality level).
    void Emit(int count);

    // Playing from Play until Stop, or until a non-looping cycle has ended and its last particle died.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && (main.loop || time_ < main.duration); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds into the current cycle.
    float time() const { return time_; }
    const std::vector<Particle>& particles() const { return particles_; }
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;

    // Advances the effect by `dt` seconds of game time (Update does this every frame).
    void Simulate(float dt);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Reflect(Reflector<ParticleSystem>& r);

private:
    int Scaled(float count);
    void Spawn();
    float Uniform() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_); }

    std::vector<Particle> particles_;
    bool playing_ = false;
    float time_ = 0;
    float emitDebt_ = 0;
    std::minstd_rand rng_;
    bool seeded_ = false;
};

}  // namespace Engine
