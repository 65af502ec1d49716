#pragma once
#include <memory>
#include <string>
#include <vector>

#include "services/advertising/AdvertisingSystemSettings.h"
#include "services/advertising/IAdvertisingProvider.h"

namespace Keltra::AdvertisingSystems {

// The registry of ad providers, by name, in registration order. Providers register from start-up hooks of
// order 0; Init runs at order 1. The facade (Advertising) picks the one to use. Main thread.
class AdvertisingSystem {
public:
    using ProviderPtr = std::shared_ptr<IAdvertisingProvider>;
    static constexpr const char* kFakeProviderName = "FakeAdProvider";

    // False, and nothing changes, when the name is taken (or the provider is null).
    static bool RegisterProvider(const std::string& name, ProviderPtr provider);
    static bool UnregisterProvider(const std::string& name);
    static bool HasProvider(const std::string& name);
    // The named provider; false and null when the name is not registered.
    static bool GetProvider(const std::string& name, ProviderPtr* provider);
    // The provider to use: "FakeAdProvider" when registered, else the first registered; false with both
    // outputs empty when the registry is empty.
    static bool GetProvider(std::string* name, ProviderPtr* provider);
    // Registered names, in order.
    static std::vector<std::string> ProviderNames();

    // Start-up hook (order 1): takes the settings record and, with `autoInitAllProviders`, initialises every
    // provider once, dropping those whose Init fails.
    static void Init();
    // The settings record taken at first use (or by Init); null when there is none.
    static AdvertisingSystemSettings* settings();
    // `autoInitAllProviders` of the record; false without one.
    static bool autoInitAllProviders();

    static void ResetForTesting();
};

}  // namespace Keltra::AdvertisingSystems
