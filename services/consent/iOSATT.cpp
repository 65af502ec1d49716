/*
 * Asks the platform for tracking authorisation and relays its numeric answer to the listeners as
 * an enum value. The request's callback finds the receiver through the static handle, so an answer
 * that comes after the receiver is gone is dropped.
 */
#include "services/consent/iOSATT.h"

#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/sdk/TrackingAuthorization.h"

namespace Keltra::Consent {

TOLVARAN_COMPONENT(iOSATT, "iOSATT");

Engine::Handle<iOSATT> iOSATT::instance;

Engine::Signal<UserPrivacyConsentStatus>& iOSATT::OnAuthorizationStatusChanged() {
    static Engine::Signal<UserPrivacyConsentStatus> signal;
    return signal;
}

void iOSATT::Init() {
    // While a receiver is alive, a second call neither makes another object nor asks again.
    if (instance) return;
    Engine::GameObject* host = Engine::GameObject::Create(kObjectName);
    iOSATT* att = host->AddComponent<iOSATT>();
    instance = att;
    att->isSetupComplete = true;
    // The answer goes to whichever receiver is alive when it comes.
    Engine::Sdk::TrackingAuthorization::Request([](int status) {
        if (iOSATT* receiver = instance.Get()) receiver->AuthorizationStatusChanged(status);
    });
}

void iOSATT::AuthorizationStatusChanged(int status) {
    // The check precedes the cast, so listeners get only the four named values.
    if (status < 0 || status > 3) return;
    OnAuthorizationStatusChanged().Invoke(static_cast<UserPrivacyConsentStatus>(status));
}

void iOSATT::Update() {
    if (isSetupComplete) m_Once = true;
}

}  // namespace Keltra::Consent
