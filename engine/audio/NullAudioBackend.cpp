/*
 * State-changing calls update the addressed voice's entry, then go through Record, which writes
 * one entry into the ring of recent calls and raises the counters. A call for an unknown or
 * destroyed voice changes no voice but is still recorded, so a test can see it. Queries are not
 * recorded. Voice state and the log are kept apart: ClearCalls wipes the recent calls and their
 * counters while the voices keep their settings.
 */
#include "engine/audio/NullAudioBackend.h"

#include "engine/audio/AudioClip.h"

namespace Engine {

// The caller must overwrite every field: a reused entry still holds the values of an earlier call.
NullAudioBackend::Call& NullAudioBackend::RecentCalls::Next() {
    if (ring_.size() < kRecentCalls) {
        // clear() keeps the entries: a cleared ring refills them from its start.
        if (count_ < ring_.size()) return ring_[(start_ + count_++) % ring_.size()];
        // Reserving the whole ring at once keeps later entries from moving the earlier ones.
        if (ring_.empty()) ring_.reserve(kRecentCalls);
        ++count_;
        return ring_.emplace_back();
    }
    if (count_ < ring_.size()) return ring_[(start_ + count_++) % ring_.size()];
    // With the ring full, the slot at start_ is both the oldest and the next to write; from 4095
    // the step wraps to 0.
    Call& oldest = ring_[start_];
    start_ = (start_ + 1) % ring_.size();
    return oldest;
}

void NullAudioBackend::Record(const char* op, VoiceId voice, std::string clip, float value) {
    Call& call = calls_.Next();
    call.op = op;
    call.voice = voice;
    call.clip = std::move(clip);
    call.value = value;
    ++totals_[op];
    // Voice 0 stands for no voice, as in SetListener, so such calls count only in the totals.
    if (voice != 0) ++perVoice_[{voice, op}];
}

void NullAudioBackend::ClearCalls() {
    calls_.clear();
    totals_.clear();
    perVoice_.clear();
    destroyed_.clear();
}

NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId voice) {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second;
}

const NullAudioBackend::Voice* NullAudioBackend::FindVoice(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second;
}

VoiceId NullAudioBackend::CreateVoice() {
    VoiceId id = nextVoice_++;
    voices_[id] = Voice{};
    Record("CreateVoice", id);
    return id;
}

void NullAudioBackend::DestroyVoice(VoiceId voice) {
    voices_.erase(voice);
    Record("DestroyVoice", voice);
    destroyed_.push_back(voice);
    // The 1025th voice in the queue pushes out the oldest, whose own counters then go; the totals
    // keep its calls.
    if (destroyed_.size() > kKeptDestroyedVoices) {
        VoiceId old = destroyed_.front();
        destroyed_.pop_front();
        // Keys sort by voice first, so the range from old up to old + 1 holds every operation
        // counted for that voice.
        perVoice_.erase(perVoice_.lower_bound(std::pair<VoiceId, std::string>{old, std::string()}),
                        perVoice_.lower_bound(std::pair<VoiceId, std::string>{old + 1, std::string()}));
    }
}

void NullAudioBackend::SetClip(VoiceId voice, const AudioClip* clip) {
    std::string name = clip ? clip->name() : std::string();
    if (Voice* v = Find(voice)) {
        v->clip = name;
        // A new clip stops the voice, as the device back end does, so Play must follow.
        v->state = VoiceState::Stopped;
    }
    Record("SetClip", voice, name);
}

void NullAudioBackend::SetGain(VoiceId voice, float gain) {
    if (Voice* v = Find(voice)) v->gain = gain;
    Record("SetGain", voice, {}, gain);
}

void NullAudioBackend::SetPitch(VoiceId voice, float pitch) {
    if (Voice* v = Find(voice)) v->pitch = pitch;
    Record("SetPitch", voice, {}, pitch);
}

void NullAudioBackend::SetLooping(VoiceId voice, bool loop) {
    if (Voice* v = Find(voice)) v->loop = loop;
    Record("SetLooping", voice, {}, loop ? 1.0f : 0.0f);
}

void NullAudioBackend::SetSpatial(VoiceId voice, bool spatial, const Vector3& position) {
    if (Voice* v = Find(voice)) {
        v->spatial = spatial;
        v->position = position;
    }
    Record("SetSpatial", voice, {}, spatial ? 1.0f : 0.0f);
}

void NullAudioBackend::Play(VoiceId voice, float offsetSeconds) {
    std::string clip;
    if (Voice* v = Find(voice)) {
        v->state = VoiceState::Playing;
        v->offset = offsetSeconds;
        clip = v->clip;
    }
    Record("Play", voice, clip, offsetSeconds);
}

void NullAudioBackend::Pause(VoiceId voice) {
    if (Voice* v = Find(voice)) v->state = VoiceState::Paused;
    Record("Pause", voice);
}

void NullAudioBackend::Stop(VoiceId voice) {
    if (Voice* v = Find(voice)) v->state = VoiceState::Stopped;
    Record("Stop", voice);
}

bool NullAudioBackend::IsVoicePlaying(VoiceId voice) const {
    const Voice* v = FindVoice(voice);
    return v && v->state == VoiceState::Playing;
}

void NullAudioBackend::SetListener(const Vector3& position, const Vector3& forward, const Vector3& up,
                                   float gain) {
    listener_ = {position, forward, up, gain};
    Record("SetListener", 0, {}, gain);
}

int NullAudioBackend::Count(const std::string& op, VoiceId voice) const {
    if (voice == 0) {
        auto it = totals_.find(op);
        return it == totals_.end() ? 0 : it->second;
    }
    auto it = perVoice_.find(std::pair<VoiceId, std::string>{voice, op});
    return it == perVoice_.end() ? 0 : it->second;
}

}  // namespace Engine
