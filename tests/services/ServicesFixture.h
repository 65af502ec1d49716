#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/sdk/AndroidBridge.h"
#include "engine/sdk/TrackingAuthorization.h"
#include "engine/sdk/UrlOpener.h"
#include "engine/storage/Preferences.h"
#include "framework/events/EventSystem.h"
#include "framework/settings/SettingsManager.h"
#include "services/advertising/Advertising.h"
#include "services/advertising/AdvertisingSystem.h"
#include "services/advertising/DisableSoundOnAd.h"
#include "services/consent/AnrSupervisor.h"
#include "services/consent/ConsentManager.h"
#include "services/consent/ConsentSceneScript.h"
#include "tests/support/TestRuntime.h"

namespace ServicesTest {

// A headless runtime with in-memory preferences, the game's own settings records and every service and
// stand-in as at process start.
class Fixture : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Engine::Preferences::UseInMemoryStore();
        // The reset comes before the settings are loaded and is repeated in TearDown, so neither a
        // test's start nor its end depends on what ran before it.
        ResetServices();
        Keltra::Settings::SettingsManager::InitWith({"settings/AdvertisingSystemSettings",
                                                     "settings/AnrSupervisorSettings",
                                                     "settings/ConsentSettings"});
        // Muting tests compare against this volume or set their own, so it must not carry over
        // from an earlier test.
        Engine::AudioListener::SetVolume(1.0f);
        traceToken_ = Keltra::Events::EventSystem::AddRaiseObserver(
            [this](std::string_view name) { raised.emplace_back(name); });
    }
    void TearDown() override {
        // The observer captures this fixture, so it has to go before the object is destroyed.
        // Removing it first also keeps events from the resets below out of the list.
        Keltra::Events::EventSystem::RemoveRaiseObserver(traceToken_);
        ResetServices();
        Keltra::Settings::SettingsManager::ResetForTesting();
        RuntimeTest::TearDown();
        Engine::Preferences::Reopen();
    }
    // Static and free of settings changes, so a table test can call it between rows. Values
    // written by Tune survive it and must be written again for the next row.
    static void ResetServices() {
        Keltra::AdvertisingSystems::AdvertisingSystem::ResetForTesting();
        Keltra::AdvertisingSystems::Advertising::ResetForTesting();
        Keltra::AdvertisingSystems::DisableSoundOnAd::ResetForTesting();
        Keltra::AnrSupervising::AnrSupervisor::ResetForTesting();
        Keltra::Consent::ConsentManager::ResetForTesting();
        Keltra::Consent::ConsentSceneScript::SetMode(Keltra::Consent::ConsentSceneScript::Mode::Ask);
        Engine::Sdk::AndroidBridge::ResetForTesting();
        Engine::Sdk::UrlOpener::ResetForTesting();
        Engine::Sdk::TrackingAuthorization::ResetForTesting();
    }
    // Overwrites fields of one of the loaded records.
    static void Tune(const std::string& record, const std::string& json) {
        Keltra::Settings::SettingsManager::UpdateSettingsInstance(record, json);
    }

    // Every event name raised since the test began, in order.
    std::vector<std::string> raised;

private:
    int traceToken_ = 0;
};

}  // namespace ServicesTest
