#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"

namespace Keltra::UI {

// Switches the loading-progress display on at "UiShowLoadingProgress" and off at "UiHideLoadingProgress"
// (raised by scene data; the game flow shows it through the UI manager's "ShowUiElement" instead). Lives on
// a persistent object and listens from creation to destruction.
class LoadingProgressManager : public Engine::Behaviour {
public:
    static constexpr const char* kShowEvent = "UiShowLoadingProgress";
    static constexpr const char* kHideEvent = "UiHideLoadingProgress";

    Engine::Handle<Engine::GameObject> loadingProgress;

    static void Reflect(Engine::Reflector<LoadingProgressManager>& r) {
        r.Field("loadingProgress", &LoadingProgressManager::loadingProgress);
    }
    const char* TypeName() const override { return "LoadingProgressManager"; }
    void Awake() override;
    void OnDestroy() override;

private:
    void OnShow();
    void OnHide();
    void RegisterListeners(bool add);
};

}  // namespace Keltra::UI
