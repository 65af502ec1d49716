#pragma once
#include "engine/core/GameObject.h"

namespace Engine {

class AudioSystem;

// Where sound is heard from: follows its object. Only one is heard, the one enabled last; with none, all is
// silent.
class AudioListener : public Behaviour {
public:
    const char* TypeName() const override { return "AudioListener"; }

    // The master gain over every sound.
    static float volume();
    static void SetVolume(float volume);

    void OnEnable() override;
    void OnDisable() override;
    ~AudioListener() override;

private:
    friend class AudioSystem;
    AudioSystem* system_ = nullptr;  // set while registered
};

}  // namespace Engine
