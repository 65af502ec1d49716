/*
 * Plays one main clip plus any number of one-shots, keeping play state and time here and using the
 * back end only for output. Play and PlayOneShot take voices from the back end; AudioSystem then
 * calls Advance at frame start to move time and end finished sounds, and Sync at frame end to send
 * changed settings. The main voice is created on the first Play and kept until Unregister, while
 * each one-shot has its own voice for as long as it lasts. A voice of 0 means none was free.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/math/Mathf.h"

namespace Engine {

TOLVARAN_COMPONENT(AudioSource, "AudioSource");

void AudioSource::Reflect(Reflector<AudioSource>& r) {
    // Goes through SetClip so that loading a different clip from data also stops and rewinds the
    // source.
    r.Property<std::shared_ptr<AudioClip>>(
        "clip", [](const AudioSource& s) { return s.clip_; },
        [](AudioSource& s, std::shared_ptr<AudioClip> c) { s.SetClip(std::move(c)); });
    r.Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance);
}

AudioSystem* AudioSource::Registered() {
    if (!system_) {
        system_ = &AudioSystem::Current();
        system_->Add(this);
    }
    return system_;
}

void AudioSource::Unregister() {
    if (!system_) return;
    // Voices must be given back while system_ is still set, since it is the way to the back end.
    DropOneShots();
    if (voice_) system_->backend().DestroyVoice(voice_);
    voice_ = 0;
    voiceClip_ = nullptr;
    // A later voice starts with none of these settings, so everything has to be sent again.
    sent_ = {};
    system_->Remove(this);
    system_ = nullptr;
}

AudioSource::~AudioSource() {
    Unregister();
}

void AudioSource::OnEnable() {
    Registered();
    // A clip set after this point does not start by itself; it needs a Play.
    if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() {
    Stop();
    Unregister();
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    // Only the main voice stops. One-shots own their clips and play on.
    if (state_ != State::Stopped && voice_ && system_) system_->backend().Stop(voice_);
    state_ = State::Stopped;
    time_ = 0;
    clip_ = std::move(clip);
}

// With minDistance 1 and the listener 4 away, attenuation is 1/4; a spatialBlend of 0.5 then gives
// 0.625 of the volume. Past maxDistance the level stays at nearest/farthest rather than dropping
// to zero.
float AudioSource::AudibleVolume(const Vector3& listenerPosition) const {
    float attenuation = 1;
    if (spatialBlend > 0) {
        const float nearest = std::max(minDistance, 1e-3f);
        const float farthest = std::max(maxDistance, nearest);
        const float d = Vector3::Distance(listenerPosition, transform()->position());
        // Inverse-distance fading, the usual rolloff of positional sound.
        attenuation = d <= nearest ? 1.0f : nearest / std::min(d, farthest);
    }
    return std::max(0.0f, volume) * Mathf::Lerp(1.0f, attenuation, spatialBlend);
}

// Sends only what differs from the last call for this voice; sent must belong to that voice.
// Position counts only for spatial voices, so a moving flat source costs no calls.
void AudioSource::SyncVoice(VoiceId voice, Sent& sent, float gain, bool looping) {
    AudioBackend& b = system_->backend();
    // Panning is on or off, while fading follows the blend smoothly: at 0.3 a source fades with
    // distance but is not panned.
    const bool spatial = spatialBlend >= 0.5f;
    const Vector3 position = transform()->position();
    if (!sent.valid || sent.gain != gain) b.SetGain(voice, gain);
    if (!sent.valid || sent.pitch != pitch) b.SetPitch(voice, pitch);
    if (!sent.valid || sent.loop != looping) b.SetLooping(voice, looping);
    if (!sent.valid || sent.spatial != spatial || (spatial && sent.position != position))
        b.SetSpatial(voice, spatial, position);
    sent = {true, gain, pitch, looping, spatial, position};
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        EngineLog::Warning("Cannot play a disabled audio source on '" + name() + "'");
        return;
    }
    if (!clip_) return;
    AudioSystem* sys = Registered();
    AudioBackend& b = sys->backend();
    // Play on a playing source restarts it. A paused one keeps its time, and a stopped one starts
    // at 0 or wherever SetTime put it.
    if (state_ == State::Playing) time_ = 0;
    if (!voice_) {
        voice_ = b.CreateVoice();
        voiceClip_ = nullptr;
        sent_ = {};
        if (!voice_) EngineLog::Warning("No free sound voice for '" + name() + "'");
    }
    if (voice_) {
        if (voiceClip_ != clip_.get()) {
            b.SetClip(voice_, clip_.get());
            voiceClip_ = clip_.get();
        }
        // Settings go out before the voice starts, so it does not begin with an outdated gain or
        // position.
        SyncVoice(voice_, sent_, AudibleVolume(sys->ListenerPosition()), loop);
        b.Play(voice_, static_cast<float>(time_));
    }
    // Set even without a voice, so time and isPlaying run as usual when nothing can be heard.
    state_ = State::Playing;
    if (oneShotsPaused_) {
        for (auto& shot : oneShots_) b.Play(shot.voice, static_cast<float>(shot.time));
        oneShotsPaused_ = false;
    }
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!isActiveAndEnabled()) {
        EngineLog::Warning("Cannot play a disabled audio source on '" + name() + "'");
        return;
    }
    if (!clip) {
        EngineLog::Warning("PlayOneShot without a clip on '" + name() + "'");
        return;
    }
    AudioSystem* sys = Registered();
    AudioBackend& b = sys->backend();
    OneShot shot;
    shot.clip = std::move(clip);
    shot.volumeScale = volumeScale;
    shot.voice = b.CreateVoice();
    if (!shot.voice) {
        EngineLog::Warning("No free sound voice for '" + name() + "'");
        return;
    }
    b.SetClip(shot.voice, shot.clip.get());
    SyncVoice(shot.voice, shot.sent, AudibleVolume(sys->ListenerPosition()) * volumeScale, false);
    b.Play(shot.voice, 0);
    // A shot added while the others are paused waits with them for the next Play.
    if (oneShotsPaused_) b.Pause(shot.voice);
    oneShots_.push_back(std::move(shot));
}

void AudioSource::Pause() {
    if (!system_) return;
    AudioBackend& b = system_->backend();
    if (state_ == State::Playing) {
        state_ = State::Paused;
        if (voice_) b.Pause(voice_);
    }
    // Checked apart from the clip's state, as one-shots can be sounding while the clip is stopped.
    if (!oneShotsPaused_ && !oneShots_.empty()) {
        for (auto& shot : oneShots_) b.Pause(shot.voice);
        oneShotsPaused_ = true;
    }
}

void AudioSource::Stop() {
    if (state_ != State::Stopped && voice_ && system_) system_->backend().Stop(voice_);
    state_ = State::Stopped;
    time_ = 0;
    DropOneShots();
}

void AudioSource::DropOneShots() {
    if (system_)
        for (auto& shot : oneShots_) system_->backend().DestroyVoice(shot.voice);
    oneShots_.clear();
    oneShotsPaused_ = false;
}

bool AudioSource::isPlaying() const {
    return state_ == State::Playing || (!oneShotsPaused_ && !oneShots_.empty());
}

void AudioSource::SetTime(float seconds) {
    double t = std::max(0.0, static_cast<double>(seconds));
    if (clip_) t = std::min(t, static_cast<double>(clip_->length()));
    time_ = t;
    if (state_ == State::Playing && voice_ && system_)
        system_->backend().Play(voice_, static_cast<float>(time_));
}

void AudioSource::Advance(double seconds) {
    // Negative pitch counts as 0, so time never runs backwards. At pitch 2, half a second of real
    // time is one second of clip.
    const double rate = std::max(0.0f, pitch) * seconds;
    if (state_ == State::Playing && clip_) {
        time_ += rate;
        const double length = clip_->length();
        if (time_ >= length) {
            if (loop && length > 0) {
                // Keeps the overshoot so loops stay in time: 2.2 s into a 2 s clip becomes 0.2,
                // even after a frame longer than the clip. The length check avoids a NaN from an
                // empty clip.
                time_ = std::fmod(time_, length);
            } else {
                state_ = State::Stopped;
                time_ = 0;
                if (voice_ && system_) system_->backend().Stop(voice_);
            }
        }
    }
    if (oneShotsPaused_) return;
    for (size_t i = 0; i < oneShots_.size();) {
        OneShot& shot = oneShots_[i];
        shot.time += rate;
        // The source's own clock, not the back end, decides when a shot is over and its voice is
        // returned.
        if (shot.time >= shot.clip->length()) {
            if (system_) system_->backend().DestroyVoice(shot.voice);
            // The next shot moves into slot i, so the index advances only when nothing was erased.
            oneShots_.erase(oneShots_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

void AudioSource::Sync(const Vector3& listenerPosition) {
    if (!system_) return;
    const float audible = AudibleVolume(listenerPosition);
    // A stopped voice is left alone, since Play brings it up to date before starting it.
    if (voice_ && state_ != State::Stopped) SyncVoice(voice_, sent_, audible, loop);
    for (auto& shot : oneShots_) SyncVoice(shot.voice, shot.sent, audible * shot.volumeScale, false);
}

}  // namespace Engine
