#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"

namespace Keltra::UI {

// Shows the loading screen on "ShowLoadingScreen" and hides it on "HideLoadingScreen", raising
// "LoadingScreenShown" and "LoadingScreenHidden"; without a loading screen object both do nothing. Lives on a
// persistent object, beside (not on) the screen it switches, and listens from creation to destruction.
class LoadingScreenManager : public Engine::Behaviour {
public:
    Engine::Handle<Engine::GameObject> loadingScreen;

    static void Reflect(Engine::Reflector<LoadingScreenManager>& r) {
        r.Field("loadingScreen", &LoadingScreenManager::loadingScreen);
    }
    const char* TypeName() const override { return "LoadingScreenManager"; }
    void Awake() override;
    void OnDestroy() override;

private:
    void OnShowLoadingScreen();
    void OnHideLoadingScreen();
    void RegisterListeners(bool add);
};

}  // namespace Keltra::UI
