#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace Keltra::Currencies {

// The player's named integer currencies ("Money"). Each is registered once with a starting amount, saved to
// "Currencies/<name>" (4 bytes) with the list of names in "Currencies/savedCurrencies.txt", and read back at
// start. Every change raises "CurrencyUpdated". Main thread; the saver runs on a worker one second after the
// first change of a burst, and a pending save is written at once when the application pauses or quits.
class CurrencyManager {
public:
    static constexpr const char* kCurrencyMainSaveFileName = "savedCurrencies.txt";
    static constexpr const char* kCurrencySaveDirectory = "Currencies";
    static constexpr int kSaveTimeDelayMiliseconds = 1000;

    // Start-up hook (order -2): makes the folder and loads the saved currencies.
    static void Init();

    // A new name gets `startAmount`, is saved and announced; a known one (for example loaded) keeps its
    // amount. A name that cannot be a plain file name is refused with an error.
    static void RegisterCurrency(const std::string& currencyName, int32_t startAmount);
    static bool HasCurrency(const std::string& currencyName);
    // False with -1 when the currency is not registered.
    static bool GetCurrencyAmount(const std::string& currencyName, int32_t& outAmount);
    // Adds a non-negative amount (a sum past the largest 32-bit value changes nothing). False when not
    // registered; true otherwise, also when nothing changed.
    static bool AddCurrency(const std::string& currencyName, int32_t amountToAdd,
                            const std::string& source = "");
    // Lowers the amount, never below 0 (a negative amount removes nothing). Not refused when short: buyers
    // test HasEnoughCurrency first. False only when not registered.
    static bool RemoveCurrency(const std::string& currencyName, int32_t amountToRemove,
                               const std::string& source = "");
    static bool HasEnoughCurrency(const std::string& currencyName, int32_t amount);

    // Starts a debounced save; a change made while a save is writing gets another pass.
    static void SaveData();
    // Blocks until a running save has written its files.
    static void WaitForSave();
    // Writes a pending save now instead of after its delay, and waits for it (pause and quit).
    static void FlushPendingSave();

    // Forgets every currency and the loaded state, as at process start (tests).
    static void ResetForTesting();
    // Called on the saver's worker after it took the amounts and before it writes them (tests).
    static void SetAfterCollectHookForTesting(std::function<void()> hook);

private:
    static void EnsureLoaded();
};

}  // namespace Keltra::Currencies
