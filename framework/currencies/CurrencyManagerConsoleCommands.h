#pragma once
#include <string>
#include <vector>

namespace Keltra::Currencies {

// Developer-console commands of the ledger, printing their results as log lines:
//   currency.get NAME, currency.add NAME AMOUNT, currency.remove NAME AMOUNT (an amount that does not parse
//   counts as 0), and the value "money" for scripted runs. Development builds only.
class CurrencyManagerConsoleCommands {
public:
    static void Register();

    static void GetAmount(const std::vector<std::string>& args);
    static void Add(const std::vector<std::string>& args);
    static void Remove(const std::vector<std::string>& args);
};

}  // namespace Keltra::Currencies
