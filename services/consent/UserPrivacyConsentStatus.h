#pragma once

namespace Keltra::Consent {

// The answer of a platform that asks the user for tracking authorisation.
enum class UserPrivacyConsentStatus { NOT_DETERMINED = 0, RESTRICTED = 1, DENIED = 2, AUTHORIZED = 3 };

}  // namespace Keltra::Consent
