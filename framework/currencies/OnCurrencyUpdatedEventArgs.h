#pragma once
#include <cstdint>
#include <string>

#include "framework/events/EventArgs.h"

namespace Keltra::Currencies {

// Payload of "CurrencyUpdated": the new and the previous amount, and who caused the change ("" when nobody
// said).
struct OnCurrencyUpdatedEventArgs : Keltra::Events::EventArgs<> {
    OnCurrencyUpdatedEventArgs(std::string currencyName, int32_t currentAmount, int32_t oldAmount,
                               std::string source)
        : currencyName(std::move(currencyName)),
          currentAmount(currentAmount),
          oldAmount(oldAmount),
          source(std::move(source)) {}
    std::string currencyName;
    int32_t currentAmount;
    int32_t oldAmount;
    std::string source;
};

}  // namespace Keltra::Currencies
