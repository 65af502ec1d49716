#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/data/Reflect.h"

namespace Keltra::Sound {

// One clip of an effect or a music track; `volume` scales music only.
struct Sound {
    std::shared_ptr<Engine::AudioClip> clip;
    float volume = 1;

    static void Reflect(Engine::Reflector<Sound>& r) {
        r.Field("clip", &Sound::clip).Field("volume", &Sound::volume);
    }
};

// The clips of one effect name or one music type; one is picked at random each time.
struct SoundCollection {
    std::string name;
    std::vector<Sound> sounds;

    static void Reflect(Engine::Reflector<SoundCollection>& r) {
        r.Field("name", &SoundCollection::name).Field("sounds", &SoundCollection::sounds);
    }
};

}  // namespace Keltra::Sound
