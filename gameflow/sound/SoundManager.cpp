/*
 * Plays pooled effects and a single fading music track, with the static calls and the bus handlers
 * sharing one process-wide State. Awake claims the instance, then Init loads the volumes, builds
 * the timer and fills the lookup tables; until then the tables are empty and play requests do
 * nothing. PlayMusic runs ChangeMusic as a coroutine: fade out, pick a clip, arm the timer for its
 * length, fade in. When the timer fires it queues PlayMusic for the same type on the main thread,
 * which keeps the music going. Effects are borrowed from the pool, and Update releases them once
 * they finish.
 */
#include "gameflow/sound/SoundManager.h"

#include <algorithm>
#include <memory>

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/StaticResets.h"
#include "engine/core/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/tasks/IntervalTimer.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/globalconfig/GlobalConfig.h"
#include "framework/mainthreads/MainThreadQueue.h"
#include "framework/pool/PoolManager.h"

namespace Keltra::Sound {

TOLVARAN_COMPONENT(SoundManager, "SoundManager");

using Keltra::Events::ArgsAs;
using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Events::Listener;
using Keltra::GlobalConfigs::ConfigEntry;
using Keltra::GlobalConfigs::GlobalConfig;

const Keltra::Logs::Log SoundManager::log("SoundManager");

namespace {

struct State {
    Engine::Handle<SoundManager> instance;
    std::unordered_map<std::string, std::vector<Sound>> allSounds;
    std::unordered_map<std::string, std::vector<Sound>> allMusic;
    // The three volume entries are null until Init runs, so readers test them first and playback
    // falls back to 1.
    std::shared_ptr<ConfigEntry<float>> sfxVolume;
    std::shared_ptr<ConfigEntry<float>> musicVolume;
    std::shared_ptr<ConfigEntry<float>> masterVolume;
    // True from the start of a change or stop until its last fade ends. Whoever cancels the
    // routine must clear it, because a cancelled routine never reaches its own reset.
    bool isChangingMusic = false;
    bool isMusicPlaying = false;
    // The latest change or stop routine, kept so that PlayMusic can cancel it.
    Engine::RoutineId musicChangeCoroutine = 0;
    bool isInVehicle = false;
    std::string currentMusicType;
    float currentMusicVolume = 1;
    std::unique_ptr<Engine::IntervalTimer> nextMusicTimer;
    // Effects handed out by the pool and still sounding: switched off when they finish, so their copies go
    // back to the pool instead of the pool growing by one copy per effect played.
    std::vector<Engine::Handle<Engine::AudioSource>> playingEffects;
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
State& S() {
    static State state;
    return state;
}

void FillTable(const std::vector<SoundCollection>& collections,
               std::unordered_map<std::string, std::vector<Sound>>& table, const char* what) {
    table.clear();
    for (const SoundCollection& collection : collections) {
        // emplace leaves an existing key alone, so the first listing of a name wins and a repeat
        // is only logged.
        if (!table.emplace(collection.name, collection.sounds).second)
            SoundManager::log.Error(std::string(what) + " \"" + collection.name + "\" is listed twice",
                                    "Init");
    }
}

// Null for an empty list, which callers treat as nothing to play. The pointer refers into the
// table itself, so it must not be kept across a refill of that table.
const Sound* PickRandom(const std::vector<Sound>& sounds) {
    if (sounds.empty()) return nullptr;
    return &sounds[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(sounds.size())))];
}

Engine::AudioSource* MusicSource() {
    SoundManager* manager = S().instance.Get();
    return manager ? manager->musicAudioSource.Get() : nullptr;
}

float MusicEntry() {
    return S().musicVolume ? S().musicVolume->value.Get() : 1.0f;
}

}  // namespace

SoundManager* SoundManager::Instance() {
    return S().instance.Get();
}
bool SoundManager::IsChangingMusic() {
    return S().isChangingMusic;
}
bool SoundManager::IsMusicPlaying() {
    return S().isMusicPlaying;
}
bool SoundManager::IsInVehicle() {
    return S().isInVehicle;
}
const std::string& SoundManager::CurrentMusicType() {
    return S().currentMusicType;
}
float SoundManager::CurrentMusicVolume() {
    return S().currentMusicVolume;
}
const Engine::AudioClip* SoundManager::CurrentMusicClip() {
    Engine::AudioSource* source = MusicSource();
    return source ? source->clip().get() : nullptr;
}
double SoundManager::NextMusicInterval() {
    const auto& timer = S().nextMusicTimer;
    return timer && timer->IsRunning() ? timer->Interval() : 0.0;
}

void SoundManager::Awake() {
    State& s = S();
    // A second manager leaves here with isInstance_ still false, which turns its Update and
    // OnDestroy into no-ops and keeps it from clearing the first one's state.
    if (s.instance) return;
    s.instance = this;
    isInstance_ = true;
    Engine::Object::DontDestroyOnLoad(gameObject());
}

void SoundManager::OnDestroy() {
    if (!isInstance_) return;
    // The timer goes with its manager: a track timer still counting at shutdown must not outlive the pool
    // it waits on.
    State& s = S();
    s.nextMusicTimer.reset();
    s.instance = {};
}

void SoundManager::Init() {
    State& s = S();
    SoundManager* self = s.instance.Get();
    if (!self) return;

    EventSystem::RegisterEventListener(GameEvent::MasterVolumeChanged,
                                       Listener::Of(self, &SoundManager::OnMasterVolumeChanged));
    EventSystem::RegisterEventListener(GameEvent::SFXVolumeChanged,
                                       Listener::Of(self, &SoundManager::OnSfxVolumeChanged));
    EventSystem::RegisterEventListener(GameEvent::MusicVolumeChanged,
                                       Listener::Of(self, &SoundManager::OnMusicVolumeChanged));
    EventSystem::RegisterEventListener(GameEvent::PlayMusic, Listener::Of(self, &SoundManager::OnPlayMusic));
    EventSystem::RegisterEventListener(GameEvent::PlaySoundAtPosition,
                                       Listener::Of(self, &SoundManager::OnPlaySoundAtPosition));
    EventSystem::RegisterEventListener(GameEvent::StopMusic, Listener::Of(self, &SoundManager::OnStopMusic));
    EventSystem::RegisterEventListener(GameEvent::EnteredVehicle,
                                       Listener::Of(self, &SoundManager::OnEnteredVehicle));
    EventSystem::RegisterEventListener(GameEvent::LeftVehicle,
                                       Listener::Of(self, &SoundManager::OnLeftVehicle));
    EventSystem::RegisterEventListener(GameEvent::MenuShown, Listener::Of(self, &SoundManager::OnMenuShown));
    EventSystem::RegisterEventListener(GameEvent::MenuHidden,
                                       Listener::Of(self, &SoundManager::OnMenuHidden));
    EventSystem::RegisterEventListener(GameEvent::LoadGameScene,
                                       Listener::Of(self, &SoundManager::OnLoadGameScene));

    s.sfxVolume = GlobalConfig::Get<float>(kSfxVolumeName, 1.0f);
    s.musicVolume = GlobalConfig::Get<float>(kMusicVolumeName, 1.0f);
    s.masterVolume = GlobalConfig::Get<float>(kMasterVolumeName, 1.0f);

    Engine::AudioSource* source = self->musicAudioSource.Get();
    if (source) source->volume = 0;
    s.currentMusicType = "";

    // Built once, so a repeated Init keeps the existing timer. The 1.0 is only a starting value:
    // ChangeMusic sets the real interval before each Start.
    if (!s.nextMusicTimer) {
        // Fires on a pool thread: only the main thread may pick and start the next track.
        s.nextMusicTimer = std::make_unique<Engine::IntervalTimer>(1.0, [] {
            // A change begun since the timer fired picks its own track and restarts the timer.
            Keltra::MainThreads::MainThreadQueue::Enqueue([] {
                if (!S().isChangingMusic) PlayMusic(S().currentMusicType);
            });
        });
        // One shot per track: the next ChangeMusic arms it again with the new clip's length.
        s.nextMusicTimer->SetAutoReset(false);
    }

    FillTable(self->allSoundsInspector, s.allSounds, "Effect");
    FillTable(self->musicCollection, s.allMusic, "Music type");

    if (source) source->volume = s.musicVolume->value;
    Engine::AudioListener::SetVolume(s.masterVolume->value);
}

void SoundManager::PlaySoundAtPosition(const std::string& soundName, const Engine::Vector3& position) {
    State& s = S();
    auto found = s.allSounds.find(soundName);
    // Unknown names are dropped without a log entry.
    if (found == s.allSounds.end()) return;
    const Sound* sound = PickRandom(found->second);
    if (!sound) return;

    Engine::GameObject* object = PoolManager::GetPooledObject(kSoundPoolName);
    if (!object) return;
    auto* source = object->GetComponent<Engine::AudioSource>();
    if (!source) {
        log.Warning("the sound pool object has no audio source", "PlaySoundAtPosition");
        // The object was already taken from the pool, so it has to be handed back before giving
        // up.
        PoolManager::ReturnObjectToPool(kSoundPoolName, object);
        return;
    }
    object->SetActive(true);
    object->transform()->SetPosition(position);
    source->SetClip(sound->clip);
    // The volume is read once per effect; a later settings change affects new effects, not those
    // already sounding.
    source->volume = s.sfxVolume ? s.sfxVolume->value.Get() : 1.0f;
    source->Play();
    if (source->isPlaying()) s.playingEffects.emplace_back(source);
}

void SoundManager::Update() {
    if (!isInstance_) return;
    auto& playing = S().playingEffects;
    // Collect first: switching an effect off hands it back to the pool, which may touch this list's owners.
    std::vector<Engine::GameObject*> finished;
    // Three cases: an effect whose source is gone or whose object is already inactive is just
    // forgotten, one still playing stays listed, and a finished one is forgotten here and switched
    // off below, after the list has settled.
    playing.erase(std::remove_if(playing.begin(), playing.end(),
                                 [&](const Engine::Handle<Engine::AudioSource>& h) {
                                     Engine::AudioSource* source = h.Get();
                                     if (!source || !source->gameObject()->activeInHierarchy()) return true;
                                     if (source->isPlaying()) return false;
                                     finished.push_back(source->gameObject());
                                     return true;
                                 }),
                  playing.end());
    for (Engine::GameObject* object : finished) object->SetActive(false);
}

void SoundManager::PlayMusic(const std::string& type) {
    State& s = S();
    SoundManager* self = s.instance.Get();
    // An unknown type leaves the current music untouched. This check also means that the table
    // lookup in ChangeMusic finds an existing key instead of inserting an empty one.
    if (!self || !s.allMusic.contains(type)) return;
    // The newest request wins. The flag must be cleared by hand here, or the new ChangeMusic would
    // see it set and return at once.
    if (s.isChangingMusic) {
        self->StopRoutine(s.musicChangeCoroutine);
        s.isChangingMusic = false;
    }
    s.musicChangeCoroutine = self->StartRoutine(self->ChangeMusic(type));
}

void SoundManager::StopMusic() {
    State& s = S();
    SoundManager* self = s.instance.Get();
    if (!self || !s.isMusicPlaying) return;
    if (s.isChangingMusic) {
        self->StopAllRoutines();
        s.isChangingMusic = false;
    }
    // Kept as the running change, so a track asked for during the stop fade replaces the stop instead of
    // racing it (the stop would switch the source off under the new track).
    s.musicChangeCoroutine = self->StartRoutine(self->StopMusicRoutine());
}

// The type is taken by value because the coroutine resumes in later frames, when the caller's
// string, such as an event argument, may be gone.
Engine::Routine SoundManager::ChangeMusic(std::string type) {
    State& s = S();
    if (s.isChangingMusic) co_return;
    s.isChangingMusic = true;
    // The old track's timer would ask for the old type again in the middle of this change.
    if (s.nextMusicTimer) s.nextMusicTimer->Stop();
    if (!s.currentMusicType.empty()) co_await FadeOut();

    // Picked only after the old track has faded, and afresh each time, so the same clip can come
    // up twice in a row. The pointer is not used after the fade-in begins.
    const Sound* track = PickRandom(s.allMusic[type]);
    Engine::AudioSource* source = musicAudioSource.Get();
    // With nothing to play, the flag is released so later requests can run; the timer stays
    // stopped, so no retry follows by itself.
    if (!track || !source) {
        s.isChangingMusic = false;
        co_return;
    }
    // Set before FadeIn, which uses it to work out the volume to reach.
    s.currentMusicVolume = track->volume;
    source->SetClip(track->clip);
    s.currentMusicType = type;
    // A 180 s clip gives 180 * 1000 - 1 = 179999 ms, so the next track is requested just before
    // this one ends. A 1 ms clip would give about 0 and is raised to 1. Without a clip the timer
    // stays stopped.
    if (track->clip && s.nextMusicTimer) {
        // A clip shorter than the timer's resolution still gets a positive interval.
        double ms = std::max(1.0, static_cast<double>(track->clip->length()) * 1000.0 - 1.0);
        s.nextMusicTimer->SetInterval(ms);
        s.nextMusicTimer->Start();
    }
    co_await FadeIn();
    s.isChangingMusic = false;
    s.isMusicPlaying = true;
}

Engine::Routine SoundManager::StopMusicRoutine() {
    State& s = S();
    s.isChangingMusic = true;
    // Left running, the timer would bring in another track after the stop.
    if (s.nextMusicTimer) s.nextMusicTimer->Stop();
    co_await FadeOut();
    s.isChangingMusic = false;
    s.isMusicPlaying = false;
}

// Raises the volume by 1 per second up to the music setting times the track's own volume: 0.8 *
// 0.5 = 0.4 takes about 0.4 s from silence. The target is read again each frame, so a setting
// changed during the fade is followed.
Engine::Routine SoundManager::FadeIn() {
    Engine::AudioSource* source = musicAudioSource.Get();
    if (!source) co_return;
    source->SetEnabled(true);
    source->Play();
    // The source can be destroyed while the routine is suspended, so it is tested through a handle
    // after every wait.
    Engine::Handle<Engine::AudioSource> handle(source);
    while (handle && handle->volume < MusicEntry() * S().currentMusicVolume) {
        handle->volume += Engine::Time::unscaledDeltaTime();
        co_await Engine::NextFrame();
    }
    // The last step can overshoot by up to a frame's worth; this lands on the exact target.
    if (handle) handle->volume = MusicEntry() * S().currentMusicVolume;
}

// Lowers the volume by 1 per second, then disables the source until the next FadeIn enables it. A
// source already at 0 skips the loop and is disabled without waiting.
Engine::Routine SoundManager::FadeOut() {
    Engine::Handle<Engine::AudioSource> handle(musicAudioSource.Get());
    while (handle && handle->volume > 0) {
        handle->volume -= Engine::Time::unscaledDeltaTime();
        co_await Engine::NextFrame();
    }
    if (!handle) co_return;
    // The last step can go below zero, so the volume is set back to exactly 0.
    handle->volume = 0;
    handle->SetEnabled(false);
}

// Stores the new value in the setting and applies it to the listener at once. Arguments of another
// type, or an event before Init, are ignored.
void SoundManager::OnMasterVolumeChanged(const EventArgs<>* args) {
    auto* a = ArgsAs<EventArgs<float>>(args);
    if (!a || !S().masterVolume) return;
    S().masterVolume->value = a->value;
    Engine::AudioListener::SetVolume(a->value);
}

// Only stores the value; PlaySoundAtPosition reads it for the next effect.
void SoundManager::OnSfxVolumeChanged(const EventArgs<>* args) {
    auto* a = ArgsAs<EventArgs<float>>(args);
    if (!a || !S().sfxVolume) return;
    S().sfxVolume->value = a->value;
}

void SoundManager::OnMusicVolumeChanged(const EventArgs<>* args) {
    auto* a = ArgsAs<EventArgs<float>>(args);
    if (!a || !S().musicVolume) return;
    S().musicVolume->value = a->value;
    if (Engine::AudioSource* source = musicAudioSource.Get()) source->volume = a->value;
}

void SoundManager::OnPlayMusic(const EventArgs<>* args) {
    if (auto* a = ArgsAs<EventArgs<std::string>>(args)) PlayMusic(a->value);
}

void SoundManager::OnPlaySoundAtPosition(const EventArgs<>* args) {
    if (auto* a = ArgsAs<EventArgs<std::string, Engine::Vector3>>(args))
        PlaySoundAtPosition(a->value1, a->value2);
}

void SoundManager::OnStopMusic() {
    StopMusic();
}

void SoundManager::OnEnteredVehicle() {
    // Remembered beyond the radio request so that OnMenuHidden knows whether to bring the radio
    // back.
    S().isInVehicle = true;
    PlayMusic(kRadioMusic);
}

void SoundManager::OnLeftVehicle() {
    S().isInVehicle = false;
    StopMusic();
}

void SoundManager::OnMenuShown() {
    PlayMusic(kMenuMusic);
}

// Menu music replaced whatever was playing, so closing the menu in a vehicle starts the radio
// again with a new pick, and on foot fades to silence.
void SoundManager::OnMenuHidden() {
    if (S().isInVehicle)
        PlayMusic(kRadioMusic);
    else
        StopMusic();
}

void SoundManager::OnLoadGameScene() {
    StopMusic();
}

void SoundManager::ResetForTesting() {
    State& s = S();
    s.nextMusicTimer.reset();
    // Assigns into the same static object, so references obtained from S() stay valid and see the
    // cleared values.
    s = State{};
}
TOLVARAN_STATIC_RESET(&SoundManager::ResetForTesting);

}  // namespace Keltra::Sound
