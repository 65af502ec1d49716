#pragma once
#include <string>

#include "framework/settings/BaseSettings.h"

namespace Keltra::Consent {

// content/settings/ConsentSettings.json: where the consent window's "learn more" button leads.
class ConsentSettings : public Settings::BaseSettings {
public:
    static ConsentSettings* instance;

    std::string privacyPolicyUrl;

    static void Reflect(Engine::Reflector<ConsentSettings>& r) {
        r.Field("privacyPolicyUrl", &ConsentSettings::privacyPolicyUrl);
    }
    void Init() override;
    ~ConsentSettings() override;
};

}  // namespace Keltra::Consent
