/*
 * Checks that sound is muted when a rewarded video is shown and comes back with its result. Init
 * registers the listeners according to the settings, after which the raised events alone drive the
 * change of volume. The volume from before the mute is remembered until a result arrives.
 */
#include <gtest/gtest.h>

#include "services/advertising/AdvertisingEvent.h"
#include "tests/services/ServicesFixture.h"

using Keltra::AdvertisingSystems::AdvertisingEvent;
using Keltra::AdvertisingSystems::DisableSoundOnAd;
using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;

namespace {

class DisableSoundOnAdTest : public ServicesTest::Fixture {};

TEST_F(DisableSoundOnAdTest, AShowMutesOnceAndTheResultRestoresTheFirstVolume) {
    DisableSoundOnAd::Init();
    // Differs from the fixture's 1.0, so the later check proves that the remembered volume is
    // restored rather than a default.
    Engine::AudioListener::SetVolume(0.7f);
    EventSystem::CallEvent(AdvertisingEvent::RewardedVideoShown);
    EXPECT_FLOAT_EQ(Engine::AudioListener::volume(), 0.0f);
    EXPECT_TRUE(DisableSoundOnAd::soundDisabled());
    // A second "Shown" while muted must not remember the muted volume.
    EventSystem::CallEvent(AdvertisingEvent::RewardedVideoShown);
    EXPECT_FLOAT_EQ(DisableSoundOnAd::previousVolume(), 0.7f);
    // The sound returns even though the result is false: what counts is that the show has ended.
    EventSystem::CallEvent(AdvertisingEvent::RewardedVideoRewarded, EventArgs<bool>(false));
    EXPECT_FLOAT_EQ(Engine::AudioListener::volume(), 0.7f);
    EXPECT_FALSE(DisableSoundOnAd::soundDisabled());
    // A result without a show changes nothing.
    Engine::AudioListener::SetVolume(0.4f);
    EventSystem::CallEvent(AdvertisingEvent::RewardedVideoRewarded);
    EXPECT_FLOAT_EQ(Engine::AudioListener::volume(), 0.4f);
}

TEST_F(DisableSoundOnAdTest, SettingsThatKeepTheSoundRegisterNothing) {
    // Has to precede Init, which decides from this setting whether to register listeners.
    Tune("AdvertisingSystemSettings", R"({"disableSoundDuringAds": false})");
    DisableSoundOnAd::Init();
    EXPECT_FALSE(EventSystem::HasEventListeners(AdvertisingEvent::RewardedVideoShown));
    EXPECT_FALSE(EventSystem::HasEventListeners(AdvertisingEvent::RewardedVideoRewarded));
    Engine::AudioListener::SetVolume(0.7f);
    EventSystem::CallEvent(AdvertisingEvent::RewardedVideoShown);
    EXPECT_FLOAT_EQ(Engine::AudioListener::volume(), 0.7f);
}

}  // namespace
