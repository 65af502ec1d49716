#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"
#include "framework/events/EventArgs.h"

class IControllable;

// Hands the player's input from one controllable to the next ("PossessControllable") with a camera
// hand-over through a transition camera and a screen fade, and runs the death sequence ("PlayerDied") that
// ends in "RespawnPlayer". A scene singleton: a second copy destroys its own object. Main thread.
class PossessingManager : public Engine::Behaviour {
public:
    // The object template of the camera shown while input passes between controllables.
    Engine::AssetRef transitionCameraPrefab;

    static PossessingManager* Instance();
    // The controllable that has input, or null.
    static IControllable* CurrentlyPossessed();
    static bool PossessingInProgress();
    // The transition camera's object while one is shown.
    static Engine::GameObject* TransitionCameraObject();

    static void Reflect(Engine::Reflector<PossessingManager>& r) {
        r.Field("transitionCameraPrefab", &PossessingManager::transitionCameraPrefab);
    }

    const char* TypeName() const override { return "PossessingManager"; }
    void Awake() override;
    void OnDestroy() override;

    // Back to the initial static state (tests).
    static void ResetForTesting();

private:
    void OnPossessControllable(const Keltra::Events::EventArgs<>* args);
    void OnUnPossessControllable(const Keltra::Events::EventArgs<>* args);
    void OnLoadGameScene();
    void OnPlayerDied();
    void RegisterListeners(bool add);

    Engine::Routine PossessRoutine(Engine::Handle<IControllable> controllable, bool disableFading);
    Engine::Routine DeathRoutine();
    void PrepareTransition();
    void DestroyTransitionCamera();

    bool isInstance_ = false;
};
