/*
 * Mutes the master volume between two bus events and restores it afterwards. Init subscribes both
 * handlers unless a settings record turns muting off, so a missing record counts as muting on. The
 * shown handler saves the volume and the rewarded handler puts it back, with one flag pairing
 * them.
 */
#include "services/advertising/DisableSoundOnAd.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/StaticResets.h"
#include "framework/events/EventSystem.h"
#include "framework/logs/Log.h"
#include "services/advertising/AdvertisingEvent.h"
#include "services/advertising/AdvertisingSystemSettings.h"

namespace Keltra::AdvertisingSystems {

using Events::EventSystem;
using Events::Listener;

namespace {

bool disabled = false;
float remembered = 1.0f;

}  // namespace

void DisableSoundOnAd::Init() {
    const AdvertisingSystemSettings* settings = AdvertisingSystemSettings::instance;
    if (!settings)
        Logs::Log::Warning("DisableSoundOnAd", "no AdvertisingSystemSettings record: muting as by default",
                           "Init");
    if (settings && !settings->disableSoundDuringAds) return;
    EventSystem::RegisterEventListener(AdvertisingEvent::RewardedVideoShown,
                                       Listener::Of(&OnRewardedVideoShown));
    EventSystem::RegisterEventListener(AdvertisingEvent::RewardedVideoRewarded,
                                       Listener::Of(&OnRewardedVideoRewarded));
}

bool DisableSoundOnAd::soundDisabled() {
    return disabled;
}

float DisableSoundOnAd::previousVolume() {
    return remembered;
}

void DisableSoundOnAd::OnRewardedVideoShown() {
    // A second "Shown" while muted keeps the volume remembered first.
    if (disabled) return;
    disabled = true;
    // Read before the volume is zeroed, or the restore would bring back silence. At a volume of
    // 0.8, remembered becomes 0.8 and the second handler sets 0.8 again.
    remembered = Engine::AudioListener::volume();
    Engine::AudioListener::SetVolume(0.0f);
}

void DisableSoundOnAd::OnRewardedVideoRewarded() {
    // A result that arrives without a mute leaves the volume alone; otherwise it would be
    // overwritten with the initial 1.0 or an older value.
    if (!disabled) return;
    Engine::AudioListener::SetVolume(remembered);
    disabled = false;
}

void DisableSoundOnAd::ResetForTesting() {
    EventSystem::UnRegisterEventListener(AdvertisingEvent::RewardedVideoShown,
                                         Listener::Of(&OnRewardedVideoShown));
    EventSystem::UnRegisterEventListener(AdvertisingEvent::RewardedVideoRewarded,
                                         Listener::Of(&OnRewardedVideoRewarded));
    disabled = false;
    remembered = 1.0f;
}
TOLVARAN_STATIC_RESET(&DisableSoundOnAd::ResetForTesting);

}  // namespace Keltra::AdvertisingSystems
