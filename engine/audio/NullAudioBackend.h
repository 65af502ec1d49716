#pragma once
#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace Engine {

// The back end of headless runs and of machines without a sound device: plays nothing, keeps each voice's
// state and records calls in order, so tests can see what would have been heard. Long runs call it every
// frame: only the most recent calls are kept, beside counters of every call.
class NullAudioBackend : public AudioBackend {
public:
    enum class VoiceState { Stopped, Playing, Paused };
    struct Voice {
        std::string clip;  // name of the attached clip, empty when none
        float gain = 1;
        float pitch = 1;
        bool loop = false;
        bool spatial = false;
        Vector3 position;
        VoiceState state = VoiceState::Stopped;
        float offset = 0;  // of the last Play
    };
    struct Call {
        std::string op;  // the method's name: "Play", "SetGain", ...
        VoiceId voice = 0;
        std::string clip;
        float value = 0;
    };
    struct Listener {
        Vector3 position, forward, up;
        float gain = 1;
    };

    ~NullAudioBackend() override { Detach(); }

    const char* Name() const override { return "null"; }
    bool IsDevice() const override { return false; }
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

    static constexpr size_t kRecentCalls = 4096;
    // Voices whose counters outlive them; older destroyed voices are forgotten.
    static constexpr size_t kKeptDestroyedVoices = 1024;

    // The last kRecentCalls calls, oldest first.
    const std::deque<Call>& calls() const { return calls_; }
    // Calls named `op` since the last ClearCalls, to `voice` when given.
    int Count(const std::string& op, VoiceId voice = 0) const;
    void ClearCalls();
    // Null once the voice is destroyed.
    const Voice* FindVoice(VoiceId voice) const;
    int voiceCount() const { return static_cast<int>(voices_.size()); }
    const Listener& listener() const { return listener_; }

private:
    Voice* Find(VoiceId voice);
    void Record(const char* op, VoiceId voice, std::string clip = {}, float value = 0);

    std::map<VoiceId, Voice> voices_;
    std::deque<Call> calls_;
    std::map<std::string, int, std::less<>> totals_;
    std::map<std::pair<VoiceId, std::string>, int, std::less<>> perVoice_;
    std::deque<VoiceId> destroyed_;
    Listener listener_;
    VoiceId nextVoice_ = 1;
};

}  // namespace Engine
