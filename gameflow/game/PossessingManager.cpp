/*
 * Moves input, camera and audio listener from one controllable to another, and runs the sequence
 * after the player's death. Events start the work: a possession request or a death launches a
 * routine on the singleton, and the routine in turn raises the events that Player and this class
 * listen to. The shared State holds the current controllable, the transition camera and the
 * running possession, with scene objects held by handle because they can vanish while a routine
 * waits. Input is switched off at the start of each routine and back on at its end.
 */
#include "gameflow/game/PossessingManager.h"

#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/core/StaticResets.h"
#include "engine/core/Transform.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Template.h"
#include "engine/render/Camera.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/helpers/ScreenHelper.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"
#include "gameflow/game/IControllable.h"
#include "gameflow/game/IVehicle.h"
#include "gameflow/game/Player.h"
#include "gameflow/input/InputSystem.h"
#include "gameflow/player/PlayerCharacter.h"

TOLVARAN_COMPONENT(PossessingManager, "PossessingManager");

using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Events::Listener;
using Keltra::Input::InputSystem;

namespace {

const Keltra::Logs::Log possessingLog("PossessingManager");

// State shared by the static queries and the routines; the handles are read again through Get at
// each use, since a scene object may be destroyed in between.
struct State {
    Engine::Handle<PossessingManager> instance;
    Engine::Handle<Engine::GameObject> transitionCameraObj;
    bool possessingInProgress = false;
    Engine::Handle<IControllable> currentlyPossessed;
    // The possession routine running on the instance.
    Engine::RoutineId possessRoutine = 0;
};

State& S() {
    static State state;
    return state;
}

Engine::GameObject* CameraObject(Engine::Camera* camera) {
    return camera ? camera->gameObject() : nullptr;
}

void SetAudioListenerEnabled(Engine::Camera* camera, bool enabled) {
    if (!camera) return;
    if (auto* listener = camera->GetComponent<Engine::AudioListener>()) listener->SetEnabled(enabled);
}

}  // namespace

PossessingManager* PossessingManager::Instance() {
    return S().instance.Get();
}

IControllable* PossessingManager::CurrentlyPossessed() {
    return S().currentlyPossessed.Get();
}

bool PossessingManager::PossessingInProgress() {
    return S().possessingInProgress;
}

Engine::GameObject* PossessingManager::TransitionCameraObject() {
    return S().transitionCameraObj.Get();
}

void PossessingManager::Awake() {
    State& s = S();
    // Only another live instance makes this one a duplicate; the return leaves isInstance_ false,
    // so the duplicate's OnDestroy does not touch the state of the real instance.
    if (PossessingManager* other = s.instance.Get(); other && other != this) {
        Engine::Object::Destroy(gameObject());
        return;
    }
    s.instance = this;
    isInstance_ = true;
    RegisterListeners(true);
    Keltra::Commands::CommandConsole::RegisterValue("player.possessed", [] {
        auto* possessed = dynamic_cast<Engine::Component*>(CurrentlyPossessed());
        return possessed ? possessed->gameObject()->name : std::string("(none)");
    });
}

void PossessingManager::OnDestroy() {
    if (!isInstance_) return;
    RegisterListeners(false);
    // The routines end with their host; a half-done possession must not look as if it still ran.
    S().possessingInProgress = false;
}

// Adding and removing go through one list, so a listener added here is also removed when the
// instance is destroyed.
void PossessingManager::RegisterListeners(bool add) {
    const auto change = [add](const char* name, const Listener& listener) {
        if (add)
            EventSystem::RegisterEventListener(name, listener);
        else
            EventSystem::UnRegisterEventListener(name, listener);
    };
    change(GameEvent::PossessControllable, Listener::Of(this, &PossessingManager::OnPossessControllable));
    change(GameEvent::UnPossessControllable, Listener::Of(this, &PossessingManager::OnUnPossessControllable));
    change(GameEvent::LoadGameScene, Listener::Of(this, &PossessingManager::OnLoadGameScene));
    change(GameEvent::PlayerDied, Listener::Of(this, &PossessingManager::OnPlayerDied));
}

void PossessingManager::OnPossessControllable(const Keltra::Events::EventArgs<>* args) {
    auto* request = Keltra::Events::ArgsAs<PossessControllableEventArgs>(args);
    if (!request || !request->controllable) return;
    Engine::Handle<IControllable> target(request->controllable);
    // Only live scene components can be possessed (they are watched by handle).
    if (!target) return;
    State& s = S();
    // A request for the controllable that already has input does nothing, even when it asks to
    // override.
    if (target.Get() == s.currentlyPossessed.Get()) return;
    if (s.possessingInProgress) {
        // While a hand-over runs, a plain request is dropped, not queued; the caller must send it
        // again or ask to override.
        if (!request->overrideInProgress) return;
        // The override supersedes the running hand-over, which would otherwise finish after it and take the
        // input back to its own, stale target.
        StopRoutine(s.possessRoutine);
    }
    s.possessRoutine = StartRoutine(PossessRoutine(target, request->disableFading));
}

// Releases whatever is possessed now; the controllable named in the arguments is not compared with
// it.
void PossessingManager::OnUnPossessControllable(const Keltra::Events::EventArgs<>* args) {
    if (!args) return;
    State& s = S();
    IControllable* possessed = s.currentlyPossessed.Get();
    // Cleared before the call, so code run by Unpossessed already sees that nobody has input.
    s.currentlyPossessed = nullptr;
    if (possessed) possessed->Unpossessed();
}

void PossessingManager::OnLoadGameScene() {
    // Unlike a normal release, this forgets the controllable without calling Unpossessed on it.
    S().currentlyPossessed = nullptr;
}

void PossessingManager::OnPlayerDied() {
    StartRoutine(DeathRoutine());
}

// Hands over in a fixed order: cover the old view, release the old controllable, leave its
// vehicle, switch cameras, then give input to the target. With nothing possessed beforehand, the
// transition camera and the fade-out are skipped.
Engine::Routine PossessingManager::PossessRoutine(Engine::Handle<IControllable> target, bool disableFading) {
    State& s = S();
    InputSystem::DisableInput();
    s.possessingInProgress = true;
    // Early exits go through this, because a flag left set would make later plain requests be
    // dropped and input would stay off.
    const auto giveUp = [&s] {
        s.possessingInProgress = false;
        InputSystem::EnableInput();
    };

    if (s.currentlyPossessed) {
        PrepareTransition();
        // A screen that is already dark needs no second fade; otherwise the routine waits until it
        // is fully dark, so the camera switch is not seen.
        if (!disableFading && !ScreenHelper::IsFaded()) {
            ScreenHelper::Fade();
            co_await Engine::WaitUntil([] { return ScreenHelper::IsFaded(); });
        }
        // During the wait the old controllable may have been released or destroyed, for example by
        // the death sequence, and then this hand-over is abandoned.
        if (!s.currentlyPossessed) {
            giveUp();
            co_return;
        }
    }

    if (IControllable* old = s.currentlyPossessed.Get()) {
        const PossessControllableEventArgs released(old, false, false);
        EventSystem::CallEvent(GameEvent::UnPossessControllable, released);
    }
    // LeftVehicle must come before EnteredVehicle below: Player clears its vehicle on the first
    // and sets it on the second, so the reverse order would leave a player who changes vehicles
    // recorded as on foot.
    if (Player::IsInVehicle()) EventSystem::CallEvent(GameEvent::LeftVehicle);

    // The target is looked up only now, as it too may have been destroyed during the fade; without
    // it or its camera there is nothing to switch to.
    IControllable* controllable = target.Get();
    Engine::Camera* camera = controllable ? controllable->GetCamera() : nullptr;
    if (!camera) {
        giveUp();
        co_return;
    }

    DestroyTransitionCamera();
    CameraObject(camera)->SetActive(true);
    SetAudioListenerEnabled(camera, true);
    Player::currentCamera = camera;

    if (controllable->IsVehicle()) {
        if (auto* vehicle = dynamic_cast<Keltra::Vehicles::IVehicle*>(controllable))
            EventSystem::CallEvent(GameEvent::EnteredVehicle,
                                   EventArgs<Keltra::Vehicles::IVehicle*>(vehicle));
    }

    // Recorded before Possessed is called, so code run from there finds the new controllable
    // through CurrentlyPossessed.
    s.currentlyPossessed = controllable;
    controllable->Possessed();

    InputSystem::EnableInput();
    // Cleared before the event below, so that a listener answering it with another possession
    // request is not turned away as in progress.
    s.possessingInProgress = false;

    EventSystem::CallEvent(GameEvent::PossessedControllable, EventArgs<IControllable*>(controllable));

    // Also lifts a fade that this routine did not start, such as the one the death sequence leaves
    // on the screen.
    if (!disableFading) ScreenHelper::UnFade();
}

// Runs the death sequence up to the respawn event; it leaves the screen dark, and the next
// possession with fading enabled clears it.
Engine::Routine PossessingManager::DeathRoutine() {
    InputSystem::DisableInput();
    // Must precede the release: it takes the view from the possessed controllable, and the release
    // clears that handle.
    PrepareTransition();

    const PossessControllableEventArgs released(S().currentlyPossessed.Get(), false, false);
    EventSystem::CallEvent(GameEvent::UnPossessControllable, released);

    if (Player::IsCharacterSet()) {
        Engine::Object::Destroy(Player::currentCharacter->gameObject());
        // Destruction happens at the end of the frame, so the handle is cleared by hand to make
        // IsCharacterSet false at once.
        Player::currentCharacter = nullptr;
    }

    ScreenHelper::Fade();
    co_await Engine::WaitUntil([] { return ScreenHelper::IsFaded(); });

    DestroyTransitionCamera();
    EventSystem::CallEvent(GameEvent::RespawnPlayer);
    InputSystem::EnableInput();
}

// Replaces the old controllable's camera with a stand-still one at the same position and rotation,
// so the view does not jump. With nobody possessed, or no camera on the controllable, nothing
// changes.
void PossessingManager::PrepareTransition() {
    IControllable* possessed = S().currentlyPossessed.Get();
    Engine::Camera* oldCamera = possessed ? possessed->GetCamera() : nullptr;
    if (!oldCamera) return;

    CameraObject(oldCamera)->SetActive(false);
    SetAudioListenerEnabled(oldCamera, false);

    // A transition camera left from an earlier hand-over goes first, since the handle is about to
    // be overwritten and can track only one.
    DestroyTransitionCamera();
    const Engine::Vector3 position = oldCamera->transform()->position();
    const Engine::Quaternion rotation = oldCamera->transform()->rotation();
    Engine::GameObject* cameraObject = nullptr;
    if (!transitionCameraPrefab.empty()) {
        if (auto prefab = Engine::Templates::Get(transitionCameraPrefab.key))
            cameraObject = Engine::Instantiate(*prefab, position, rotation);
        else
            possessingLog.Error("no transition camera template '" + transitionCameraPrefab.key + "'",
                                "PrepareTransition");
    }
    if (!cameraObject) {
        // Without a template the hand-over still shows the old view from a plain camera.
        cameraObject = Engine::GameObject::Create("TransitionCamera");
        cameraObject->transform()->SetPositionAndRotation(position, rotation);
        cameraObject->AddComponent<Engine::Camera>();
        cameraObject->AddComponent<Engine::AudioListener>();
    }
    S().transitionCameraObj = cameraObject;
    Player::currentCamera = cameraObject->GetComponentInChildren<Engine::Camera>(true);
}

void PossessingManager::DestroyTransitionCamera() {
    State& s = S();
    if (Engine::GameObject* cameraObject = s.transitionCameraObj.Get()) {
        // Off at once: it must not render beside the new camera until the end-of-frame destroy.
        cameraObject->SetActive(false);
        Engine::Object::Destroy(cameraObject);
    }
    s.transitionCameraObj = nullptr;
}

void PossessingManager::ResetForTesting() {
    S() = State{};
}
TOLVARAN_STATIC_RESET(&PossessingManager::ResetForTesting);
