#pragma once
#include <cstdint>

#include "engine/math/Vector3.h"

namespace Engine {

class AudioClip;

using VoiceId = uint32_t;

// What sound goes out through: a real device (OpenAL Soft) or the recording null back end. Sources keep their
// own play state and tell the back end only what changed; gains arrive with distance attenuation already
// applied, and positions in the engine's coordinates.
class AudioBackend {
public:
    AudioBackend();
    virtual ~AudioBackend();
    AudioBackend(const AudioBackend&) = delete;
    AudioBackend& operator=(const AudioBackend&) = delete;

    virtual const char* Name() const = 0;
    // True when sound reaches a device.
    virtual bool IsDevice() const = 0;

    // 0 when no voice is free.
    virtual VoiceId CreateVoice() = 0;
    virtual void DestroyVoice(VoiceId voice) = 0;
    // Null detaches the clip.
    virtual void SetClip(VoiceId voice, const AudioClip* clip) = 0;
    virtual void SetGain(VoiceId voice, float gain) = 0;
    virtual void SetPitch(VoiceId voice, float pitch) = 0;
    virtual void SetLooping(VoiceId voice, bool loop) = 0;
    // Non-spatial voices play at the listener (no panning).
    virtual void SetSpatial(VoiceId voice, bool spatial, const Vector3& position) = 0;
    // Starts (or resumes) from `offsetSeconds` into the clip.
    virtual void Play(VoiceId voice, float offsetSeconds) = 0;
    virtual void Pause(VoiceId voice) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual bool IsVoicePlaying(VoiceId voice) const = 0;

    virtual void SetListener(const Vector3& position, const Vector3& forward, const Vector3& up,
                             float gain) = 0;

    // Every live back end drops what it holds for a clip that is being freed.
    static void NotifyClipFreed(uint64_t clipId);

protected:
    virtual void ReleaseClip(uint64_t clipId) {}
    // Derived back ends call this first in their destructors, so no clip notice reaches a half-destroyed one.
    void Detach();
};

}  // namespace Engine
