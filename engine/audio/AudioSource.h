#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"

namespace Engine {

class AudioSystem;

// Plays a clip at its object. Keeps its own play state and clip time (advanced by real frame time × pitch),
// so isPlaying and time read the same on a device and on the null back end.
class AudioSource : public Behaviour {
public:
    const char* TypeName() const override { return "AudioSource"; }
    static void Reflect(Reflector<AudioSource>& r);

    float volume = 1;
    float pitch = 1;  // also the rate of clip time; 0 holds it
    bool loop = false;
    // Plays the clip each time the source is enabled (switching it off stops it).
    bool playOnAwake = true;
    // 0 plays flat (2D); 1 is placed in the world and fades with distance (3D).
    float spatialBlend = 0;
    float minDistance = 1;    // full volume up to here
    float maxDistance = 500;  // no further fading beyond here

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // A different clip stops what plays and rewinds.
    void SetClip(std::shared_ptr<AudioClip> clip);

    // From the start; a paused source resumes instead. Refused (with a warning) while the source is disabled.
    void Play();
    // An extra, fire-and-forget voice of `clip`; counts towards isPlaying, not towards time.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1);
    void Pause();
    // Stops the clip and every one-shot, and rewinds.
    void Stop();
    bool isPlaying() const;
    // Seconds into the clip.
    float time() const { return static_cast<float>(time_); }
    void SetTime(float seconds);

    // The volume this source is heard at from `listenerPosition` (before the master gain).
    float AudibleVolume(const Vector3& listenerPosition) const;
    // The back-end voice of the clip (0 before the first Play).
    VoiceId voice() const { return voice_; }

    void OnEnable() override;
    void OnDisable() override;
    ~AudioSource() override;

private:
    friend class AudioSystem;
    enum class State { Stopped, Playing, Paused };
    struct Sent {
        bool valid = false;
        float gain = 0, pitch = 0;
        bool loop = false, spatial = false;
        Vector3 position;
    };
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float volumeScale = 1;
        double time = 0;
        VoiceId voice = 0;
        Sent sent;
    };

    AudioSystem* Registered();
    void Unregister();
    void Advance(double seconds);
    void Sync(const Vector3& listenerPosition);
    void SyncVoice(VoiceId voice, Sent& sent, float gain, bool looping);
    void DropOneShots();

    std::shared_ptr<AudioClip> clip_;
    AudioSystem* system_ = nullptr;  // set while enabled
    State state_ = State::Stopped;
    double time_ = 0;
    VoiceId voice_ = 0;
    const AudioClip* voiceClip_ = nullptr;  // the clip the voice holds
    Sent sent_;
    std::vector<OneShot> oneShots_;
    bool oneShotsPaused_ = false;
};

}  // namespace Engine
