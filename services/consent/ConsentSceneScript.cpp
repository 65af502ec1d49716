/*
 * Runs the consent scene from waking up to loading the next scene. Awake makes the script current
 * and connects the buttons; Start then loads on at once, asks the platform through iOSATT, or
 * shows the window, depending on the mode and askTrackingAuthorization. A click and the accept
 * action both end in AcceptLoadNextScene, which stores the consent before it loads. The mode is
 * shared by the whole file and read in both Awake and Start, so it has to be set before the scene
 * wakes.
 */
#include "services/consent/ConsentSceneScript.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/input/InputManager.h"
#include "engine/sdk/UrlOpener.h"
#include "engine/storage/Preferences.h"
#include "framework/logs/Log.h"
#include "services/consent/ConsentManager.h"
#include "services/consent/ConsentSettings.h"
#include "services/consent/iOSATT.h"

namespace Keltra::Consent {

TOLVARAN_COMPONENT(ConsentSceneScript, "ConsentSceneScript");

namespace {

const Logs::Log log("ConsentSceneScript");

ConsentSceneScript::Mode currentMode = ConsentSceneScript::Mode::Ask;
Engine::Handle<ConsentSceneScript> current;

// Without creating the input layer: the script may go while its runtime is torn down.
Engine::InputManager* Input() {
    Engine::Runtime* runtime = Engine::Runtime::Current();
    return runtime ? runtime->GetSystem<Engine::InputManager>() : nullptr;
}

}  // namespace

void ConsentSceneScript::SetMode(Mode mode) {
    currentMode = mode;
}

ConsentSceneScript::Mode ConsentSceneScript::mode() {
    return currentMode;
}

ConsentSceneScript* ConsentSceneScript::Current() {
    return current.Get();
}

void ConsentSceneScript::Awake() {
    current = this;
    // Pass leaves before the old key is touched and before the buttons are connected, so such a
    // run changes no preference here.
    if (currentMode == Mode::Pass) return;
    // An earlier version of the game showed its own consent scene: that counts as agreement, but the player
    // has not seen this window yet.
    if (Engine::Preferences::GetInt(kLegacyShownKey, 0) != 0) {
        // The new consent is saved before the old key goes, so a process killed in between repeats
        // this step and does not lose the agreement. Asked stays as it was, so StartAndroid still
        // shows the window to a player not asked before.
        ConsentManager::SetConsent(true);
        Engine::Preferences::DeleteKey(kLegacyShownKey);
        Engine::Preferences::Save();
    }
    if (Engine::Button* accept = acceptButton.Get())
        accept->onClick.Connect(this, &ConsentSceneScript::AcceptLoadNextScene);
    if (Engine::Button* learnMore = learnMoreButton.Get())
        learnMore->onClick.Connect(this, &ConsentSceneScript::LearnMore);
}

void ConsentSceneScript::Start() {
    if (currentMode == Mode::Pass) {
        log.Info("consent passed by for this run: loading build index " + std::to_string(sceneToLoad),
                 "Start");
        Engine::SceneManager::LoadSceneAsync(sceneToLoad);
        return;
    }
    if (askTrackingAuthorization)
        StartiOS();
    else
        StartAndroid();
}

void ConsentSceneScript::OnDestroy() {
    HookInput(false);
    // Another script may have become current in its own Awake by now; its handle must stay.
    if (current.Get() == this) current = {};
}

void ConsentSceneScript::StartAndroid() {
    // Asked is not enough: a player who left while the window showed has not agreed yet.
    if (ConsentManager::WasConsentAsked() && ConsentManager::IsConsentGranted()) {
        log.Info("consent already given: loading build index " + std::to_string(sceneToLoad), "StartAndroid");
        Engine::SceneManager::LoadSceneAsync(sceneToLoad);
        return;
    }
    if (Engine::Text* label = consentInfoLabel.Get()) label->SetText(GetConsentText());
    ShowWindow(true);
    // Asked is stored when the window appears, not when it is answered. A player who quits here
    // has asked=yes and granted=no, and sees the window again on the next start.
    ConsentManager::SetConsentAsked(true);
    log.Info("asking for consent", "StartAndroid");
}

void ConsentSceneScript::StartiOS() {
    // Here asked alone is enough, unlike in StartAndroid: it is set once the platform has
    // answered, and a refusal does not hold the player back.
    if (ConsentManager::WasConsentAsked()) {
        Engine::SceneManager::LoadSceneAsync(sceneToLoad);
        return;
    }
    // The listener is connected before the request, so that an answer arriving during Init would
    // still be heard.
    iOSATT::OnAuthorizationStatusChanged().Connect(this, &ConsentSceneScript::OnAuthorizationStatusChanged);
    iOSATT::Init();
}

void ConsentSceneScript::OnAuthorizationStatusChanged(UserPrivacyConsentStatus status) {
    ConsentManager::SetConsentAsked(true);
    // The other three statuses store a refusal, and the next scene loads all the same.
    ConsentManager::SetConsent(status == UserPrivacyConsentStatus::AUTHORIZED);
    Engine::SceneManager::LoadSceneAsync(sceneToLoad);
}

void ConsentSceneScript::AcceptLoadNextScene() {
    // Enter and a click in the same frame agree once.
    if (accepted_) return;
    accepted_ = true;
    // Hiding the window also unhooks the accept action, through HookInput.
    ShowWindow(false);
    ConsentManager::SetConsent(true);
    log.Info("consent given: loading build index " + std::to_string(sceneToLoad), "AcceptLoadNextScene");
    Engine::SceneManager::LoadScene(sceneToLoad);
}

void ConsentSceneScript::LearnMore() {
    const ConsentSettings* settings = ConsentSettings::instance;
    // The settings pointer is null until a ConsentSettings object has run Init, so both it and the
    // address are checked.
    if (!settings || settings->privacyPolicyUrl.empty()) {
        log.Warning("no privacy policy address in ConsentSettings", "LearnMore");
        return;
    }
    Engine::Sdk::UrlOpener::Open(settings->privacyPolicyUrl);
}

std::string ConsentSceneScript::GetConsentText() const {
    static const std::string placeholder = "{0}";
    std::string text = consentTextHolder;
    const std::string product = Engine::Application::productName();
    size_t at = text.find(placeholder);
    while (at != std::string::npos) {
        text.replace(at, placeholder.size(), product);
        // The search goes on behind the inserted name, so a product name that itself contains {0}
        // cannot loop forever. With "play {0}" and the product "Abc", the match at 5 gives "play
        // Abc" and the search resumes at 8.
        at = text.find(placeholder, at + product.size());
    }
    return text;
}

bool ConsentSceneScript::windowShown() const {
    const Engine::GameObject* window = consentWindow.Get();
    // The whole parent chain counts: an active window under an inactive parent is reported as not
    // shown.
    return window && window->activeInHierarchy();
}

void ConsentSceneScript::ShowWindow(bool shown) {
    if (Engine::GameObject* window = consentWindow.Get()) window->SetActive(shown);
    HookInput(shown);
}

void ConsentSceneScript::HookInput(bool hooked) {
    // After an accept the input is already unhooked, so the second call from OnDestroy stops here
    // and does not disable a map that other code may have enabled since.
    if (!hooked && !inputHooked_) return;
    Engine::InputManager* input = hooked ? &Engine::InputManager::Current() : Input();
    if (!input) return;
    Engine::InputActionMap* map = input->actions().FindMap(kInputMap);
    Engine::InputAction* accept = input->actions().FindAction(kAcceptAction);
    if (!map || !accept) {
        if (hooked) log.Warning("no \"accept\" action in the \"ui\" input map", "StartAndroid");
        return;
    }
    // Disconnecting first, even when hooking, keeps a repeated ShowWindow(true) from connecting
    // the handler twice.
    accept->performed.Disconnect(this, &ConsentSceneScript::OnAcceptPerformed);
    inputHooked_ = hooked;
    if (hooked) {
        accept->performed.Connect(this, &ConsentSceneScript::OnAcceptPerformed);
        map->Enable();
    } else {
        map->Disable();
    }
}

void ConsentSceneScript::OnAcceptPerformed(const Engine::InputAction::CallbackContext&) {
    AcceptLoadNextScene();
}

}  // namespace Keltra::Consent
