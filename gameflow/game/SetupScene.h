#pragma once
#include "engine/canvas/Image.h"
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

// The "Setup" scene's own script: a second after the scene comes up (game time) it loads "Menu", showing
// the progress in its loading image.
class SetupScene : public Engine::Behaviour {
public:
    static constexpr const char* kMenuScene = "Menu";
    static constexpr float kMenuDelaySeconds = 1.0f;

    // A filled image; optional.
    Engine::Handle<Engine::Image> loadingImage;

    static void Reflect(Engine::Reflector<SetupScene>& r) {
        r.Field("loadingImage", &SetupScene::loadingImage);
    }
    const char* TypeName() const override { return "SetupScene"; }
    void Start() override;

private:
    Engine::Routine LoadMenu();
};
