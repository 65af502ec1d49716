#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Runtime.h"

namespace Engine {

class AudioSource;
class AudioListener;

// The sound service of a runtime: owns the back end, advances every playing source by the frame's real time
// (sound keeps its pace while game time is paused) and, at the end of the frame, hands the back end what
// changed: gains after distance attenuation, pitches, positions and the active listener's pose and master
// gain.
class AudioSystem : public EngineSystem {
public:
    // Headless runs get the null back end; windowed runs a device, or the null back end when none opens.
    AudioSystem();
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
    ~AudioSystem() override;

    // The system of the current runtime, made on first use.
    static AudioSystem& Current();
    static std::unique_ptr<AudioBackend> CreateBackend(bool wantDevice);

    AudioBackend& backend() { return *backend_; }
    float masterVolume() const { return masterVolume_; }
    void SetMasterVolume(float volume);
    // The most recently enabled listener that is still enabled; null when there is none (then nothing is
    // heard).
    AudioListener* activeListener() const { return listeners_.empty() ? nullptr : listeners_.back(); }

    void OnFrameStart() override;
    void OnFrameEnd() override;
    int SystemOrder() const override { return 100; }

private:
    friend class AudioSource;
    friend class AudioListener;
    void Add(AudioSource* source);
    void Remove(AudioSource* source);
    void Add(AudioListener* listener);
    void Remove(AudioListener* listener);
    Vector3 ListenerPosition() const;

    std::unique_ptr<AudioBackend> backend_;
    std::vector<AudioSource*> sources_;
    std::vector<AudioSource*> advancing_;
    std::vector<AudioListener*> listeners_;  // in the order they were enabled
    float masterVolume_ = 1;
    struct SentListener {
        bool valid = false;
        Vector3 position, forward, up;
        float gain = 0;
    } sentListener_;
};

}  // namespace Engine
