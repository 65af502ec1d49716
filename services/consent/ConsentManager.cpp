/*
 * Keeps the two consent answers in memory in front of the preference store. Each access goes
 * through S(), which loads both keys on its first call; a setter changes the memory copy first and
 * then writes the store.
 */
#include "services/consent/ConsentManager.h"

#include "engine/core/StaticResets.h"
#include "engine/storage/Preferences.h"

namespace Keltra::Consent {

namespace {

struct State {
    bool loaded = false;
    bool granted = false;
    bool asked = false;
};

State& S() {
    static State state;
    if (!state.loaded) {
        state.loaded = true;
        state.granted = Engine::Preferences::HasKey(ConsentManager::kGrantedKey);
        state.asked = Engine::Preferences::HasKey(ConsentManager::kAskedKey);
    }
    return state;
}

void Store(const char* key, bool present) {
    // Loading tests only whether the key exists, so "no" has to delete it: a stored 0 would read
    // back as yes.
    if (present)
        Engine::Preferences::SetInt(key, 1);
    else
        Engine::Preferences::DeleteKey(key);
    // The answer must survive a crash or a killed process right after it was given.
    Engine::Preferences::Save();
}

}  // namespace

bool ConsentManager::IsConsentGranted() {
    return S().granted;
}

bool ConsentManager::WasConsentAsked() {
    return S().asked;
}

void ConsentManager::SetConsent(bool consent) {
    S().granted = consent;
    Store(kGrantedKey, consent);
}

void ConsentManager::SetConsentAsked(bool asked) {
    S().asked = asked;
    Store(kAskedKey, asked);
}

void ConsentManager::ResetForTesting() {
    // The fresh State has loaded false, which makes the next S() call read the keys again.
    S() = State();
}
TOLVARAN_STATIC_RESET(&ConsentManager::ResetForTesting);

}  // namespace Keltra::Consent
