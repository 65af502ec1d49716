#pragma once
#include "engine/canvas/Image.h"
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

// The preload scene: loads "Setup" with activation held, shows the progress in its loading image, and lets
// the scene activate once loading reaches 0.89.
class PreloadSetupScene : public Engine::Behaviour {
public:
    static constexpr const char* kSetupScene = "Setup";
    static constexpr float kActivationProgress = 0.89f;

    // A filled image; optional.
    Engine::Handle<Engine::Image> loadingImage;

    static void Reflect(Engine::Reflector<PreloadSetupScene>& r) {
        r.Field("loadingImage", &PreloadSetupScene::loadingImage);
    }
    const char* TypeName() const override { return "PreloadSetupScene"; }
    void Start() override;

private:
    Engine::Routine LoadSetup();
};
