#pragma once
#include <cstddef>
#include <deque>
#include <iterator>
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
    // The most recent calls, oldest first, in a ring: once full, a new call takes the oldest entry's place
    // (and its strings' room), so a long run's per-frame calls allocate nothing.
    class RecentCalls {
    public:
        class const_iterator {
        public:
            using iterator_category = std::bidirectional_iterator_tag;
            using value_type = Call;
            using difference_type = std::ptrdiff_t;
            using pointer = const Call*;
            using reference = const Call&;
            const_iterator() = default;
            const_iterator(const RecentCalls* calls, size_t index) : calls_(calls), index_(index) {}
            reference operator*() const { return (*calls_)[index_]; }
            pointer operator->() const { return &(*calls_)[index_]; }
            const_iterator& operator++() {
                ++index_;
                return *this;
            }
            const_iterator operator++(int) {
                const_iterator was = *this;
                ++index_;
                return was;
            }
            const_iterator& operator--() {
                --index_;
                return *this;
            }
            const_iterator operator--(int) {
                const_iterator was = *this;
                --index_;
                return was;
            }
            bool operator==(const const_iterator& o) const = default;

        private:
            const RecentCalls* calls_ = nullptr;
            size_t index_ = 0;
        };
        using const_reverse_iterator = std::reverse_iterator<const_iterator>;

        size_t size() const { return count_; }
        bool empty() const { return count_ == 0; }
        const Call& operator[](size_t i) const { return ring_[(start_ + i) % ring_.size()]; }
        const Call& front() const { return (*this)[0]; }
        const Call& back() const { return (*this)[count_ - 1]; }
        const_iterator begin() const { return {this, 0}; }
        const_iterator end() const { return {this, count_}; }
        const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
        const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
        void clear() {
            start_ = 0;
            count_ = 0;
        }
        // The entry for a new call: a fresh one until the ring is full, then the oldest.
        Call& Next();

    private:
        std::vector<Call> ring_;
        size_t start_ = 0;
        size_t count_ = 0;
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
    const RecentCalls& calls() const { return calls_; }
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
    RecentCalls calls_;
    std::map<std::string, int, std::less<>> totals_;
    std::map<std::pair<VoiceId, std::string>, int, std::less<>> perVoice_;
    std::deque<VoiceId> destroyed_;
    Listener listener_;
    VoiceId nextVoice_ = 1;
};

}  // namespace Engine
