/*
 * Lets a developer read and change currencies from the console, with results going to the log. A
 * command with the wrong number of arguments does nothing. After a change the amount is read back
 * from CurrencyManager, so the log shows what is stored rather than what was asked for.
 */
#include "framework/currencies/CurrencyManagerConsoleCommands.h"

#include <charconv>
#include <cstdint>

#include "framework/currencies/CurrencyManager.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"

namespace Keltra::Currencies {

namespace {

const Keltra::Logs::Log log("CurrencyManager");

int32_t ParseAmount(const std::string& text) {
    int32_t amount = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, amount);
    // The whole text must be a number that fits: "12x" and "99999999999" both give 0. "-5" parses,
    // but adding or removing it changes nothing.
    return ec == std::errc() && ptr == end ? amount : 0;
}

void PrintAmount(const std::string& name, const char* method) {
    int32_t amount = 0;
    if (CurrencyManager::GetCurrencyAmount(name, amount))
        log.Info(name + " = " + std::to_string(amount), method);
    else
        log.Warning("no currency named '" + name + "'", method);
}

}  // namespace

void CurrencyManagerConsoleCommands::Register() {
#ifndef TOLVARAN_RELEASE
    using Keltra::Commands::CommandConsole;
    CommandConsole::RegisterCommand("currency.get", &GetAmount, "currency.get NAME");
    CommandConsole::RegisterCommand("currency.add", &Add, "currency.add NAME AMOUNT");
    CommandConsole::RegisterCommand("currency.remove", &Remove, "currency.remove NAME AMOUNT");
    CommandConsole::RegisterValue("money", [] {
        int32_t amount = 0;
        // The result can be ignored because the call writes -1 when "Money" is not registered, and
        // that is what is shown.
        CurrencyManager::GetCurrencyAmount("Money", amount);
        return std::to_string(amount);
    });
#endif
}

void CurrencyManagerConsoleCommands::GetAmount(const std::vector<std::string>& args) {
    if (args.size() != 1) return;
    PrintAmount(args[0], "GetAmount");
}

void CurrencyManagerConsoleCommands::Add(const std::vector<std::string>& args) {
    if (args.size() != 2) return;
    // An unknown name needs no check here, as PrintAmount warns about it.
    CurrencyManager::AddCurrency(args[0], ParseAmount(args[1]));
    PrintAmount(args[0], "Add");
}

void CurrencyManagerConsoleCommands::Remove(const std::vector<std::string>& args) {
    if (args.size() != 2) return;
    CurrencyManager::RemoveCurrency(args[0], ParseAmount(args[1]));
    PrintAmount(args[0], "Remove");
}

}  // namespace Keltra::Currencies
