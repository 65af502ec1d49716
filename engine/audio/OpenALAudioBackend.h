#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/audio/AudioBackend.h"

namespace Engine {

// Sound through OpenAL Soft: one OpenAL source per voice, one buffer per clip (made on first use).
// Attenuation is computed by the engine, so OpenAL's own distance model is off and positions only pan.
class OpenALAudioBackend : public AudioBackend {
public:
    // Null when no device opens (no sound hardware and no ALSOFT_DRIVERS=null, say).
    static std::unique_ptr<OpenALAudioBackend> Open();
    ~OpenALAudioBackend() override;

    const char* Name() const override { return "OpenAL Soft"; }
    bool IsDevice() const override { return true; }
    const std::string& deviceName() const { return deviceName_; }

    VoiceId CreateVoice() override;
    void DestroyVoice(VoiceId voice) override;
    void SetClip(VoiceId voice, const AudioClip* clip) override;
    void SetGain(VoiceId voice, float gain) override;
    void SetPitch(VoiceId voice, float pitch) override;
    void SetLooping(VoiceId voice, bool loop) override;
    void SetSpatial(VoiceId voice, bool spatial, const Vector3& position) override;
    void Play(VoiceId voice, float offsetSeconds) override;
    void Pause(VoiceId voice) override;
    void Stop(VoiceId voice) override;
    bool IsVoicePlaying(VoiceId voice) const override;
    void SetListener(const Vector3& position, const Vector3& forward, const Vector3& up, float gain) override;

protected:
    void ReleaseClip(uint64_t clipId) override;

private:
    OpenALAudioBackend(void* device, void* context);
    unsigned BufferFor(const AudioClip* clip);

    void* device_;
    void* context_;
    std::string deviceName_;
    std::mutex bufferMutex_;  // clips may be freed off the main thread
    std::unordered_map<uint64_t, unsigned> buffers_;
    std::unordered_map<VoiceId, bool> voices_;
};

}  // namespace Engine
