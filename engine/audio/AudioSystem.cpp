/*
 * Owns the back end and drives the enabled sources and listeners, which add and remove themselves.
 * At frame start every source's clock advances; at frame end the listener is sent, then each
 * source updates its voices against that same position. A device is tried only when wanted, and
 * the null back end stands in if none opens.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/OpenALAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine {

AudioSystem::AudioSystem() : AudioSystem(CreateBackend(!Application::isHeadless())) {}

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    // Sources use the back end without a null check, so one must exist from here on.
    if (!backend_) backend_ = std::make_unique<NullAudioBackend>();
}

AudioSystem::~AudioSystem() {
    // Objects go before systems, so nothing should be left; anything that is must not reach the back end.
    for (AudioSource* s : sources_) s->system_ = nullptr;
    for (AudioListener* l : listeners_) l->system_ = nullptr;
}

AudioSystem& AudioSystem::Current() {
    return Runtime::Current()->GetOrAddSystem<AudioSystem>();
}

std::unique_ptr<AudioBackend> AudioSystem::CreateBackend(bool wantDevice) {
    if (wantDevice) {
        if (auto device = OpenALAudioBackend::Open()) {
            EngineLog::Info("Sound through " + device->deviceName());
            return device;
        }
        EngineLog::Warning("Sound is off: no device opened, using the null back end");
    }
    return std::make_unique<NullAudioBackend>();
}

void AudioSystem::SetMasterVolume(float volume) {
    // Negative values become 0; there is no upper limit. The back end gets the new gain in
    // OnFrameEnd.
    masterVolume_ = std::max(0.0f, volume);
}

void AudioSystem::Add(AudioSource* source) {
    // A source listed twice would have its time advanced twice per frame.
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioSystem::Remove(AudioSource* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void AudioSystem::Add(AudioListener* listener) {
    // Adding again moves the listener to the end instead of listing it twice, which keeps the
    // order that of enabling.
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
    listeners_.push_back(listener);
    if (listeners_.size() > 1)
        EngineLog::Warning(std::to_string(listeners_.size()) + " audio listeners are enabled; only '" +
                           listener->name() + "' is heard");
}

void AudioSystem::Remove(AudioListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

// Sources also use this when they start a sound mid-frame, before the next Sync.
Vector3 AudioSystem::ListenerPosition() const {
    const AudioListener* l = activeListener();
    return l ? l->transform()->position() : Vector3::zero();
}

void AudioSystem::OnFrameStart() {
    // Real time: sound keeps its pace while the game is paused.
    const double dt = Time::unscaledDeltaTime();
    // A snapshot, as a source may come or go while advancing; the buffer is kept from frame to frame.
    advancing_.assign(sources_.begin(), sources_.end());
    for (AudioSource* s : advancing_) s->Advance(dt);
}

void AudioSystem::OnFrameEnd() {
    const AudioListener* l = activeListener();
    SentListener now;
    now.valid = true;
    now.position = l ? l->transform()->position() : Vector3::zero();
    now.forward = l ? l->transform()->forward() : Vector3::forward();
    now.up = l ? l->transform()->up() : Vector3::up();
    // With no listener the gain of 0 silences everything, while the origin and default axes keep
    // the other values valid.
    now.gain = l ? masterVolume_ : 0.0f;
    // A listener that has not moved, turned or changed gain costs no back-end call.
    if (!sentListener_.valid || now.position != sentListener_.position ||
        now.forward != sentListener_.forward || now.up != sentListener_.up ||
        now.gain != sentListener_.gain) {
        backend_->SetListener(now.position, now.forward, now.up, now.gain);
        sentListener_ = now;
    }
    for (AudioSource* s : sources_) s->Sync(now.position);
}

}  // namespace Engine
