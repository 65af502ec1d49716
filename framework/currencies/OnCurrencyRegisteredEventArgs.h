/*
 * Hands listeners the name of a newly registered currency and its first amount, which is the saved
 * one when a value file was found.
 */
#pragma once
#include <cstdint>
#include <string>

#include "framework/events/EventArgs.h"

namespace Keltra::Currencies {

// Payload of "CurrencyRegistered".
struct OnCurrencyRegisteredEventArgs : Keltra::Events::EventArgs<> {
    OnCurrencyRegisteredEventArgs(std::string currencyName, int32_t startAmount)
        : currencyName(std::move(currencyName)), startAmount(startAmount) {}
    std::string currencyName;
    int32_t startAmount;
};

}  // namespace Keltra::Currencies
