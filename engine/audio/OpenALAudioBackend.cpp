/*
 * Voices are OpenAL source names, and clips become buffers on their first SetClip, cached by clip
 * id until ReleaseClip or destruction. Open makes the context current, and the AL calls here
 * depend on it staying so. Calls on a voice check voices_ first, so an unknown id, including the 0
 * of a failed CreateVoice, is ignored. Arguments OpenAL would reject, such as a negative gain, are
 * clamped before they reach it.
 */
#include "engine/audio/OpenALAudioBackend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace Engine {

namespace {
ALCdevice* Device(void* p) {
    return static_cast<ALCdevice*>(p);
}
ALCcontext* Context(void* p) {
    return static_cast<ALCcontext*>(p);
}
// OpenAL is right-handed with -Z ahead; the engine is left-handed with +Z ahead.
void ToAl(const Vector3& v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    // Flipping Z turns the engine's forward (0, 0, 1) into OpenAL's (0, 0, -1).
    out[2] = -v.z;
}
}  // namespace

std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::Open() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        EngineLog::Warning("No sound device could be opened");
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    // Each failure undoes what was opened before it, so a null result leaves no device or context
    // behind.
    if (!context || !alcMakeContextCurrent(context)) {
        EngineLog::Warning("The sound device gave no usable context");
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    // This is state of the current context, so it must follow alcMakeContextCurrent.
    alDistanceModel(AL_NONE);
    return std::unique_ptr<OpenALAudioBackend>(new OpenALAudioBackend(device, context));
}

OpenALAudioBackend::OpenALAudioBackend(void* device, void* context) : device_(device), context_(context) {
    const ALCchar* name = alcGetString(Device(device_), ALC_DEVICE_SPECIFIER);
    deviceName_ = name ? name : "";
}

OpenALAudioBackend::~OpenALAudioBackend() {
    Detach();
    // Sources go before buffers because OpenAL refuses to delete a buffer still attached to a
    // source, and both go while the context still exists.
    for (auto& [voice, unused] : voices_) {
        ALuint source = voice;
        alSourceStop(source);
        alDeleteSources(1, &source);
    }
    for (auto& [clip, buffer] : buffers_) {
        ALuint b = buffer;
        alDeleteBuffers(1, &b);
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(Context(context_));
    alcCloseDevice(Device(device_));
}

VoiceId OpenALAudioBackend::CreateVoice() {
    // Clears an error left by an earlier call, so the check below sees only this one.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR || source == 0) return 0;
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    voices_[source] = true;
    return source;
}

void OpenALAudioBackend::DestroyVoice(VoiceId voice) {
    if (!voices_.erase(voice)) return;
    ALuint source = voice;
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
}

unsigned OpenALAudioBackend::BufferFor(const AudioClip* clip) {
    // The lock covers lookup, creation and insertion, so ReleaseClip on another thread cannot
    // change the map in between.
    std::lock_guard lock(bufferMutex_);
    if (auto it = buffers_.find(clip->id()); it != buffers_.end()) return it->second;
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    const auto& pcm = clip->data();
    // The size is in bytes: 1000 samples of 16 bits give 2000. Any channel count other than 2 is
    // passed as mono.
    alBufferData(buffer, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip->frequency());
    if (alGetError() != AL_NO_ERROR) {
        EngineLog::Warning("Sound '" + clip->name() + "' could not be given to the device");
        alDeleteBuffers(1, &buffer);
        // Nothing is cached on failure, so the next SetClip tries again; 0 leaves the voice
        // without a buffer.
        return 0;
    }
    buffers_[clip->id()] = buffer;
    return buffer;
}

void OpenALAudioBackend::ReleaseClip(uint64_t clipId) {
    std::lock_guard lock(bufferMutex_);
    auto it = buffers_.find(clipId);
    if (it == buffers_.end()) return;
    ALuint b = it->second;
    alDeleteBuffers(1, &b);
    buffers_.erase(it);
}

void OpenALAudioBackend::SetClip(VoiceId voice, const AudioClip* clip) {
    if (!voices_.count(voice)) return;
    // A playing source cannot change its buffer.
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, clip ? static_cast<ALint>(BufferFor(clip)) : 0);
}

void OpenALAudioBackend::SetGain(VoiceId voice, float gain) {
    if (voices_.count(voice)) alSourcef(voice, AL_GAIN, std::max(0.0f, gain));
}

void OpenALAudioBackend::SetPitch(VoiceId voice, float pitch) {
    // OpenAL needs a positive pitch; a stopped clip is the source's business, not the device's.
    if (voices_.count(voice)) alSourcef(voice, AL_PITCH, std::max(pitch, 1e-3f));
}

void OpenALAudioBackend::SetLooping(VoiceId voice, bool loop) {
    if (voices_.count(voice)) alSourcei(voice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void OpenALAudioBackend::SetSpatial(VoiceId voice, bool spatial, const Vector3& position) {
    if (!voices_.count(voice)) return;
    ALfloat p[3] = {0, 0, 0};
    if (spatial) ToAl(position, p);
    // A non-spatial voice sits at the origin relative to the listener, so it stays centred
    // wherever the listener goes.
    alSourcei(voice, AL_SOURCE_RELATIVE, spatial ? AL_FALSE : AL_TRUE);
    alSourcefv(voice, AL_POSITION, p);
}

void OpenALAudioBackend::Play(VoiceId voice, float offsetSeconds) {
    if (!voices_.count(voice)) return;
    // The offset is set first so that playback of a stopped source begins there.
    alSourcef(voice, AL_SEC_OFFSET, std::max(0.0f, offsetSeconds));
    alSourcePlay(voice);
}

void OpenALAudioBackend::Pause(VoiceId voice) {
    if (voices_.count(voice)) alSourcePause(voice);
}

void OpenALAudioBackend::Stop(VoiceId voice) {
    if (voices_.count(voice)) alSourceStop(voice);
}

bool OpenALAudioBackend::IsVoicePlaying(VoiceId voice) const {
    if (!voices_.count(voice)) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void OpenALAudioBackend::SetListener(const Vector3& position, const Vector3& forward, const Vector3& up,
                                     float gain) {
    ALfloat p[3];
    ToAl(position, p);
    // OpenAL takes the forward vector in the first three floats and up in the last three.
    ALfloat orientation[6];
    ToAl(forward, orientation);
    ToAl(up, orientation + 3);
    alListenerfv(AL_POSITION, p);
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, std::max(0.0f, gain));
}

}  // namespace Engine
