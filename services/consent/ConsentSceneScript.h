#pragma once
#include <string>

#include "engine/canvas/Button.h"
#include "engine/canvas/Text.h"
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/input/InputAction.h"
#include "services/consent/UserPrivacyConsentStatus.h"

namespace Keltra::Consent {

// The consent scene: on a first run (and until the player accepts) it shows a window asking for agreement to
// the terms of service and the privacy policy, with an accept button (Enter, the `ui` map's `accept`, too)
// and a learn-more button that opens the privacy page; after accepting, and on later starts, it goes on to
// the scene `sceneToLoad`. There is no decline: the window stays until the player accepts or leaves.
class ConsentSceneScript : public Engine::Behaviour {
public:
    static constexpr const char* kDefaultText =
        "Your agreement to Terms of Service and our Privacy Policy is required to play {0}";
    static constexpr const char* kLegacyShownKey = "IsConsentSceneShowed";
    static constexpr const char* kInputMap = "ui";
    static constexpr const char* kAcceptAction = "ui/accept";

    // Ask: the flow above. Pass (headless development runs): go on at once, storing and asking nothing.
    enum class Mode { Ask, Pass };
    static void SetMode(Mode mode);
    static Mode mode();

    int sceneToLoad = 3;
    Engine::Handle<Engine::GameObject> consentWindow;
    Engine::Handle<Engine::Text> consentInfoLabel;
    std::string consentTextHolder = kDefaultText;
    Engine::Handle<Engine::Button> acceptButton;
    Engine::Handle<Engine::Button> learnMoreButton;
    // Start as on a platform that asks for tracking authorisation (StartiOS) instead of showing the window.
    bool askTrackingAuthorization = false;

    static void Reflect(Engine::Reflector<ConsentSceneScript>& r) {
        r.Field("sceneToLoad", &ConsentSceneScript::sceneToLoad)
            .Field("consentWindow", &ConsentSceneScript::consentWindow)
            .Field("consentInfoLabel", &ConsentSceneScript::consentInfoLabel)
            .Field("consentTextHolder", &ConsentSceneScript::consentTextHolder)
            .Field("acceptButton", &ConsentSceneScript::acceptButton)
            .Field("learnMoreButton", &ConsentSceneScript::learnMoreButton)
            .Field("askTrackingAuthorization", &ConsentSceneScript::askTrackingAuthorization);
    }
    const char* TypeName() const override { return "ConsentSceneScript"; }

    // The live consent scene's script, or null.
    static ConsentSceneScript* Current();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The platform start without tracking authorisation (the game's).
    void StartAndroid();
    // The start of a platform that asks for tracking authorisation instead of showing the window.
    void StartiOS();
    // The buttons' handlers.
    void AcceptLoadNextScene();
    void LearnMore();
    // `consentTextHolder` with {0} replaced by the product name.
    std::string GetConsentText() const;

    bool windowShown() const;

private:
    void ShowWindow(bool shown);
    // The `ui` map is on, and Enter accepts, only while the window shows.
    void HookInput(bool hooked);
    void OnAcceptPerformed(const Engine::InputAction::CallbackContext& context);
    void OnAuthorizationStatusChanged(UserPrivacyConsentStatus status);

    bool accepted_ = false;
    bool inputHooked_ = false;
};

}  // namespace Keltra::Consent
