/*
 * Carries the data of one impression from the ad provider to bus listeners.
 */
#pragma once
#include <optional>
#include <string>

#include "framework/events/EventArgs.h"

namespace Keltra::AdvertisingSystems {

// One paid impression of an ad network.
class OnImpressionSuccessEventArgs : public Events::EventArgs<> {
public:
    std::string ad_platform;
    std::string ad_source;
    std::string ad_unit_name;
    std::string ad_format;
    std::string currency;
    // Empty is distinct from a revenue of 0, so test for a value before reading it.
    std::optional<double> revenue;
    std::string ad_network;
    std::optional<double> lifeTimeRevenue;
};

}  // namespace Keltra::AdvertisingSystems
