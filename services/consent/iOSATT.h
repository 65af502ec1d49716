#pragma once
#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "services/consent/UserPrivacyConsentStatus.h"

namespace Keltra::Consent {

// The receiver of the platform's tracking-authorisation answer, on a scene object named "iOSATT": Init makes
// it once and asks the platform; the answer arrives as AuthorizationStatusChanged and is passed on to
// OnAuthorizationStatusChanged's listeners.
class iOSATT : public Engine::Behaviour {
public:
    static constexpr const char* kObjectName = "iOSATT";

    static Engine::Handle<iOSATT> instance;
    static Engine::Signal<UserPrivacyConsentStatus>& OnAuthorizationStatusChanged();

    bool isSetupComplete = false;
    bool m_Once = false;

    static void Init();
    // The platform's answer, a status number 0 to 3; others are ignored.
    void AuthorizationStatusChanged(int status);

    const char* TypeName() const override { return "iOSATT"; }
    void Update() override;
};

}  // namespace Keltra::Consent
