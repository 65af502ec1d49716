#pragma once
#include "framework/events/EventArgs.h"

namespace Keltra::AdvertisingSystems {

// Mutes the game while a rewarded video shows: the master volume goes to 0 at "AdvertisingRewardedVideoShown"
// and back to what it was at "AdvertisingRewardedVideoRewarded", which every show reports once.
class DisableSoundOnAd {
public:
    // Start-up hook (order 0); registers nothing when the settings turn muting off.
    static void Init();

    static bool soundDisabled();
    static float previousVolume();

    static void OnRewardedVideoShown();
    static void OnRewardedVideoRewarded();

    // Leaves the bus and forgets the state (tests).
    static void ResetForTesting();
};

}  // namespace Keltra::AdvertisingSystems
