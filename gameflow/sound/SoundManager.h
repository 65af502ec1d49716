#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/Reflect.h"
#include "engine/math/Vector3.h"
#include "framework/events/EventArgs.h"
#include "framework/globalconfig/ConfigEntry.h"
#include "framework/logs/Log.h"
#include "gameflow/sound/Sound.h"

namespace Engine {
class IntervalTimer;
}

namespace Keltra::Sound {

// Plays named effects at a position through the "sound" pool, and one music track at a time by type ("Menu",
// "Radio") with unscaled-time fades and a random next track of the same type when one ends. Owns the master,
// effects and music volume settings. Lives on the persistent "Setup" scene; the game manager calls Init once.
// Main thread, apart from the track timer, which only queues the next track.
class SoundManager : public Engine::Behaviour {
public:
    static constexpr const char* kSoundPoolName = "sound";
    static constexpr const char* kMenuMusic = "Menu";
    static constexpr const char* kRadioMusic = "Radio";
    static constexpr const char* kSfxVolumeName = "SoundManager.SfxVolume";
    static constexpr const char* kMusicVolumeName = "SoundManager.MusicVolume";
    static constexpr const char* kMasterVolumeName = "SoundManager.MasterVolume";

    static const Keltra::Logs::Log log;

    Engine::Handle<Engine::AudioSource> musicAudioSource;
    std::vector<SoundCollection> allSoundsInspector;
    std::vector<SoundCollection> musicCollection;

    // Listens to the bus for the rest of the process and fills the effect and music tables; nothing without
    // an instance.
    static void Init();
    static void PlaySoundAtPosition(const std::string& soundName, const Engine::Vector3& position);
    static void PlayMusic(const std::string& type);
    static void StopMusic();

    static SoundManager* Instance();
    static bool IsChangingMusic();
    static bool IsMusicPlaying();
    static bool IsInVehicle();
    static const std::string& CurrentMusicType();
    static float CurrentMusicVolume();
    // The clip on the music source (null when none).
    static const Engine::AudioClip* CurrentMusicClip();
    // Milliseconds the running track timer waits for, 0 when it is stopped.
    static double NextMusicInterval();

    // Forgets the instance and every table, and disposes of the timer (tests).
    static void ResetForTesting();

    const char* TypeName() const override { return "SoundManager"; }
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void Reflect(Engine::Reflector<SoundManager>& r) {
        r.Field("musicAudioSource", &SoundManager::musicAudioSource)
            .Field("allSoundsInspector", &SoundManager::allSoundsInspector)
            .Field("musicCollection", &SoundManager::musicCollection);
    }

private:
    void OnMasterVolumeChanged(const Keltra::Events::EventArgs<>* args);
    void OnSfxVolumeChanged(const Keltra::Events::EventArgs<>* args);
    void OnMusicVolumeChanged(const Keltra::Events::EventArgs<>* args);
    void OnPlayMusic(const Keltra::Events::EventArgs<>* args);
    void OnPlaySoundAtPosition(const Keltra::Events::EventArgs<>* args);
    void OnStopMusic();
    void OnEnteredVehicle();
    void OnLeftVehicle();
    void OnMenuShown();
    void OnMenuHidden();
    void OnLoadGameScene();

    Engine::Routine ChangeMusic(std::string type);
    Engine::Routine StopMusicRoutine();
    Engine::Routine FadeIn();
    Engine::Routine FadeOut();

    bool isInstance_ = false;
};

}  // namespace Keltra::Sound
