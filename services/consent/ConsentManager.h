#pragma once

namespace Keltra::Consent {

// Whether the player was asked for, and gave, consent to the terms of service and the privacy policy. Both
// are the presence of a preference key (holding 1), read once at first use; setting one writes or deletes
// its key and saves the preferences at once. Main thread.
class ConsentManager {
public:
    static constexpr const char* kGrantedKey = "Keltra.Consent.isConsentGranted";
    static constexpr const char* kAskedKey = "Keltra.Consent.wasConsentAsked";

    static bool IsConsentGranted();
    static bool WasConsentAsked();
    static void SetConsent(bool consent);
    static void SetConsentAsked(bool asked);

    // Reads the keys again at the next use (tests, a new preference store).
    static void ResetForTesting();
};

}  // namespace Keltra::Consent
