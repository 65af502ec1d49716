/*
 * Registers listeners with the current AudioSystem while enabled, remembering which one so that
 * removal reaches the same system.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/data/ComponentRegistry.h"

namespace Engine {

TOLVARAN_COMPONENT(AudioListener, "AudioListener");

float AudioListener::volume() {
    return AudioSystem::Current().masterVolume();
}

void AudioListener::SetVolume(float volume) {
    AudioSystem::Current().SetMasterVolume(volume);
}

void AudioListener::OnEnable() {
    system_ = &AudioSystem::Current();
    system_->Add(this);
}

void AudioListener::OnDisable() {
    if (system_) system_->Remove(this);
    // Cleared so the destructor does not remove it a second time.
    system_ = nullptr;
}

AudioListener::~AudioListener() {
    if (system_) system_->Remove(this);
}

}  // namespace Engine
