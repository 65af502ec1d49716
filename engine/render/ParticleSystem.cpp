/*
 * Simulates particles on the CPU in world space and leaves them in a list for drawing. Update
 * feeds the frame time to Simulate, which moves and removes old particles first and then emits new
 * ones, so a new particle first moves in the next step. Bursts, the steady rate and Emit all add
 * particles through Spawn, where the particle limit is kept. Colour and size are not stored per
 * step but worked out from a particle's age when asked for.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Template.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

ParticleSystem::~ParticleSystem() {
    if (RenderSystem* rs = RenderSystem::Find()) rs->Unregister(this);
}

void ParticleSystem::SetTexturePath(const std::string& path) {
    texturePath = path;
    texture = path.empty() ? nullptr : Texture2D::Load(ContentPath(path));
}

void ParticleSystem::OnEnable() {
    // Seeded at the first enable only, so switching the effect off and on continues its random
    // sequence instead of repeating it.
    if (!seeded_) {
        // Effects draw their own numbers so that they never shift the game's random sequence.
        rng_.seed(0x9E3779B9u ^ GetInstanceID());
        seeded_ = true;
    }
    if (RenderSystem* rs = RenderSystem::Current()) rs->Register(this);
    if (main.playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    if (RenderSystem* rs = RenderSystem::Find()) rs->Unregister(this);
    // Clearing this lets a later Play pass its isEmitting test and start a fresh cycle.
    playing_ = false;
    particles_.clear();
}

void ParticleSystem::Update() {
    Simulate(Time::deltaTime());
}

void ParticleSystem::Play() {
    // A one-shot effect past its duration no longer emits, so it can be played again while its
    // last particles are still alive.
    if (isEmitting()) return;
    playing_ = true;
    time_ = 0;
    emitDebt_ = 0;
    for (int i = Scaled(static_cast<float>(emission.burstCount)); i > 0; --i) Spawn();
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) Spawn();
}

int ParticleSystem::Scaled(float count) {
    if (count <= 0) return 0;
    const float detail = QualitySettings::effectDetail();
    if (detail <= 0) return 0;
    // A positive count never rounds away to nothing unless detail is zero: 1 at detail 0.25 gives
    // 0.25, rounds to 0 and is raised to 1, while 10 at 0.75 gives 7.5 and rounds to 8.
    return std::max(1, static_cast<int>(std::lround(count * detail)));
}

void ParticleSystem::Spawn() {
    // At the limit new particles are dropped, not queued; this holds for Emit as well.
    if (static_cast<int>(particles_.size()) >= main.maxParticles || !gameObject()) return;
    Transform* t = transform();
    // A direction inside the cone: tilt off the axis by up to the half-angle, at a random turn around it.
    const float tilt = std::acos(1.0f - Uniform() * (1.0f - std::cos(shape.angle * Mathf::Deg2Rad)));
    const float turn = Uniform() * Mathf::PI * 2.0f;
    // Z is the cone's axis. The tilt comes from a cosine drawn evenly between 1 and that of the
    // half-angle, which spreads directions evenly over the cone; an even draw of the tilt itself
    // would crowd them around the axis.
    const Vector3 local{std::sin(tilt) * std::cos(turn), std::sin(tilt) * std::sin(turn), std::cos(tilt)};
    Particle p;
    p.velocity = t->rotation() * local * main.startSpeed;
    Vector3 offset;
    if (shape.radius > 0) {
        // Points are drawn in a cube and redrawn until one falls inside the unit sphere, which
        // fills the sphere evenly.
        do {
            offset = Vector3{Uniform() * 2 - 1, Uniform() * 2 - 1, Uniform() * 2 - 1};
        } while (offset.sqrMagnitude() > 1.0f);
    }
    p.position = t->position() + offset * shape.radius;
    // The floor keeps the age / lifetime division in ColorOf and SizeOf from dividing by zero.
    p.lifetime = std::max(main.startLifetime, 1e-3f);
    p.size = main.startSize;
    p.color = main.startColor;
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    dt *= main.simulationSpeed;
    if (dt <= 0) return;
    const Vector3 gravity = Vector3::down() * (9.81f * main.gravityModifier);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    // Dead particles go before emission, so their places under maxParticles are free for this
    // step's new ones.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing_) return;

    const float duration = std::max(main.duration, 1e-3f);
    float remaining = dt;
    // A step may cross the end of a cycle, so it is cut there. With duration 1, time 0.9 and dt
    // 0.3, a looping effect runs 0.1 to the end, restarts with its burst, then runs the other 0.2.
    while (remaining > 0 && time_ < duration) {
        const bool reachesEnd = remaining >= duration - time_;
        const float step = reachesEnd ? duration - time_ : remaining;
        // Fractions of a particle carry over between steps: rate 10 at detail 0.5 over 0.1 s adds
        // 0.5, so every second step spawns one. The cap bounds the spawn loop after a very long
        // step.
        emitDebt_ = std::min(emitDebt_ + emission.rateOverTime * QualitySettings::effectDetail() * step,
                             static_cast<float>(main.maxParticles));
        for (; emitDebt_ >= 1.0f; emitDebt_ -= 1.0f) Spawn();
        remaining -= step;
        // Set to duration exactly, so rounding cannot leave a sliver of the cycle behind.
        time_ = reachesEnd ? duration : time_ + step;
        if (reachesEnd && main.loop) {
            time_ = 0;
            for (int i = Scaled(static_cast<float>(emission.burstCount)); i > 0; --i) Spawn();
        }
    }
    if (!main.loop && time_ >= duration && particles_.empty()) playing_ = false;
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    return Color::Lerp(p.color, endColor, p.age / p.lifetime);
}

float ParticleSystem::SizeOf(const Particle& p) const {
    return p.size * Mathf::Lerp(1.0f, endSizeScale, p.age / p.lifetime);
}

void ParticleSystem::MainModule::Reflect(Reflector<MainModule>& r) {
    r.Field("duration", &MainModule::duration)
        .Field("loop", &MainModule::loop)
        .Field("playOnAwake", &MainModule::playOnAwake)
        .Field("startLifetime", &MainModule::startLifetime)
        .Field("startSpeed", &MainModule::startSpeed)
        .Field("startSize", &MainModule::startSize)
        .Field("startColor", &MainModule::startColor)
        .Field("gravityModifier", &MainModule::gravityModifier)
        .Field("simulationSpeed", &MainModule::simulationSpeed)
        .Field("maxParticles", &MainModule::maxParticles);
}

void ParticleSystem::EmissionModule::Reflect(Reflector<EmissionModule>& r) {
    r.Field("rateOverTime", &EmissionModule::rateOverTime).Field("burstCount", &EmissionModule::burstCount);
}

void ParticleSystem::ShapeModule::Reflect(Reflector<ShapeModule>& r) {
    r.Field("angle", &ShapeModule::angle).Field("radius", &ShapeModule::radius);
}

void ParticleSystem::Reflect(Reflector<ParticleSystem>& r) {
    r.Field("main", &ParticleSystem::main)
        .Field("emission", &ParticleSystem::emission)
        .Field("shape", &ParticleSystem::shape)
        .Field("endColor", &ParticleSystem::endColor)
        .Field("endSizeScale", &ParticleSystem::endSizeScale)
        .Field("additive", &ParticleSystem::additive);
    // A property rather than a field, so that setting the path also loads the texture.
    r.Property<std::string>(
        "texture", [](const ParticleSystem& p) { return p.texturePath; },
        [](ParticleSystem& p, std::string path) { p.SetTexturePath(path); });
}

TOLVARAN_COMPONENT(ParticleSystem, "ParticleSystem");

}  // namespace Engine
