/*
 * Holds named integer amounts in one mutex-guarded table and mirrors them to one file per name
 * plus a list file. Registering, reading and changing a currency first go through EnsureLoaded, so
 * saved amounts are in the table before it is used. Changes are made under the lock; the save
 * request and the event follow once it is released. The saver calls CollectSave for a copy of the
 * table, and the write works on that copy.
 */
#include "framework/currencies/CurrencyManager.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/StaticResets.h"
#include "engine/storage/Storage.h"
#include "engine/tasks/CancellationSource.h"
#include "engine/tasks/Tasks.h"
#include "framework/currencies/CurrencyManagerConsoleCommands.h"
#include "framework/currencies/OnCurrencyRegisteredEventArgs.h"
#include "framework/currencies/OnCurrencyUpdatedEventArgs.h"
#include "framework/events/EventSystem.h"
#include "framework/events/OtherGameEvents.h"
#include "framework/logs/Log.h"
#include "framework/storage/DebouncedSave.h"
#include "framework/storage/FileStorage.h"

namespace Keltra::Currencies {

using Keltra::Events::EventSystem;
using Keltra::Storage::Files::FileStorage;

namespace {

const Keltra::Logs::Log log("CurrencyManager");

// Runs under the state lock: the amounts as they are now, and the write that stores them.
std::function<void()> CollectSave();

struct State {
    std::mutex mutex;
    // Amounts by name, and the names in registration order (the order of the saved list).
    std::unordered_map<std::string, int32_t> allCurrencies;
    std::vector<std::string> order;
    bool loaded = false;

    // The saver shares the mutex that guards the amounts. Request and ResetLocked are called with
    // it held, Wait and Flush without it.
    Storage::DebouncedSave saver{mutex, [] { return CurrencyManager::kSaveTimeDelayMiliseconds; },
                                 &CollectSave, [](const std::exception& e) { log.Exception(e, "SaveData"); }};
    // Zero until Init has registered the flush handler.
    int flushToken = 0;
};

State& S() {
    static State state;
    return state;
}

std::string Folder() {
    return CurrencyManager::kCurrencySaveDirectory;
}
std::string MainSaveFilePath() {
    return Folder() + "/" + CurrencyManager::kCurrencyMainSaveFileName;
}

// The name becomes a file name in the currencies folder: it must stay inside it, fit on one line of the list
// and not be the list itself.
bool IsStorableName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name == CurrencyManager::kCurrencyMainSaveFileName)
        return false;
    // The length 5 is needed because the set ends in a NUL character, where a plain C string would
    // stop. "Money" passes, "a/b" is refused.
    return name.find_first_of(std::string("/\\\n\r\0", 5)) == std::string::npos;
}

// A line of the list we could have written: a storable name without control characters.
bool IsListLine(const std::string& line) {
    if (!IsStorableName(line)) return false;
    // Without the cast, a byte such as 0xC3 is negative where char is signed, and would count as a
    // control character.
    return std::none_of(line.begin(), line.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

bool SomethingAt(const std::string& filename) {
    std::error_code ec;
    // With an error code the check does not throw; a failed look-up counts as nothing there.
    return std::filesystem::exists(FileStorage::GetTargetPath(filename), ec);
}

// Both callers accept only Read; Missing and Damaged alike mean there is no saved amount to use.
enum class Amount { Missing, Read, Damaged };

// A value file holds exactly four bytes; anything else is damaged and set aside, never taken as a number.
Amount ReadAmount(const std::string& name, int32_t& out) {
    const std::string file = Folder() + "/" + name;
    if (!SomethingAt(file)) return Amount::Missing;
    std::vector<uint8_t> bytes;
    if (!FileStorage::ReadBytes(file, bytes)) {
        FileStorage::SetAsideDamaged(file, "cannot be read");
        return Amount::Damaged;
    }
    if (bytes.size() != sizeof(int32_t)) {
        FileStorage::SetAsideDamaged(file, std::to_string(bytes.size()) + " bytes, expected 4");
        return Amount::Damaged;
    }
    return FileStorage::ReadInt(file, out) ? Amount::Read : Amount::Damaged;
}

}  // namespace

void CurrencyManager::Init() {
    FileStorage::CreateDirectory(Folder());
    {
        State& s = S();
        std::lock_guard lock(s.mutex);
        // The token doubles as a flag, so a second Init does not add the handler again.
        if (s.flushToken == 0)
            s.flushToken = Engine::Storage::AddFlushHandler(&CurrencyManager::FlushPendingSave);
    }
    Engine::Storage::InstallFlushHost();
    CurrencyManagerConsoleCommands::Register();
    EnsureLoaded();
}

void CurrencyManager::EnsureLoaded() {
    State& s = S();
    {
        std::lock_guard lock(s.mutex);
        if (s.loaded) return;
        // Set before the files are read, so the load is tried once even when there is no list. The
        // lock is then dropped because the steps below take it again.
        s.loaded = true;
    }
    if (!SomethingAt(MainSaveFilePath())) return;
    std::string list;
    // CollectSave ends each name with a newline, so a text cut short, such as "Money\nGe", counts
    // as damaged, though both pieces still go on as names.
    bool damaged = !FileStorage::ReadString(MainSaveFilePath(), list) || list.empty() || list.back() != '\n';
    std::vector<std::string> names;
    size_t start = 0;
    while (start < list.size()) {
        // Clamping matters on a last line without a newline: npos + 1 would wrap to 0 and the loop
        // would start over for ever.
        size_t end = std::min(list.find('\n', start), list.size());
        std::string name = list.substr(start, end - start);
        start = end + 1;
        if (IsListLine(name))
            names.push_back(std::move(name));
        else
            damaged = true;
    }
    // The names that still read are kept; registration finds any value file the list lost, and the next save
    // writes a whole list again.
    if (damaged) FileStorage::SetAsideDamaged(MainSaveFilePath(), "not a list of currency names");
    for (const std::string& name : names) {
        int32_t amount = 0;
        // A listed name without a readable amount stays out of the table, so a later
        // RegisterCurrency gives it the start amount.
        if (ReadAmount(name, amount) != Amount::Read) continue;
        std::lock_guard lock(s.mutex);
        // A name listed twice is entered once, which keeps `order` free of duplicates.
        if (s.allCurrencies.emplace(name, amount).second) s.order.push_back(name);
    }
    if (damaged && !names.empty()) SaveData();
}

void CurrencyManager::RegisterCurrency(const std::string& currencyName, int32_t startAmount) {
    EnsureLoaded();
    if (!IsStorableName(currencyName)) {
        log.Error("refused currency name '" + currencyName + "': it must be a plain file name",
                  "RegisterCurrency");
        return;
    }
    State& s = S();
    {
        std::lock_guard lock(s.mutex);
        if (s.allCurrencies.count(currencyName)) return;
    }
    // A value file the list does not name (a damaged or lost list) still holds the player's amount.
    int32_t amount = startAmount;
    // If the list is lost but the file for "Money" holds 250, registering "Money" with 100 keeps
    // 250, and the event below carries 250 too.
    if (ReadAmount(currencyName, amount) == Amount::Read)
        log.Warning("'" + currencyName + "' was missing from the saved list; kept its saved amount " +
                        std::to_string(amount),
                    "RegisterCurrency");
    else
        amount = startAmount;
    {
        std::lock_guard lock(s.mutex);
        // The lock was released while the file was read, so the name may have been added since.
        // Whoever finds it present leaves without saving or raising the event.
        if (!s.allCurrencies.emplace(currencyName, amount).second) return;
        s.order.push_back(currencyName);
    }
    SaveData();
    EventSystem::CallEvent(OtherGameEvents::CurrencyRegistered,
                           OnCurrencyRegisteredEventArgs(currencyName, amount));
}

bool CurrencyManager::HasCurrency(const std::string& currencyName) {
    EnsureLoaded();
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.allCurrencies.count(currencyName) != 0;
}

bool CurrencyManager::GetCurrencyAmount(const std::string& currencyName, int32_t& outAmount) {
    EnsureLoaded();
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.allCurrencies.find(currencyName);
    // The return value decides, not the -1: a currency registered with a negative start amount can
    // hold -1 as well.
    outAmount = it == s.allCurrencies.end() ? -1 : it->second;
    return it != s.allCurrencies.end();
}

bool CurrencyManager::AddCurrency(const std::string& currencyName, int32_t amountToAdd,
                                  const std::string& source) {
    EnsureLoaded();
    State& s = S();
    int32_t oldAmount = 0, newAmount = 0;
    {
        std::lock_guard lock(s.mutex);
        auto it = s.allCurrencies.find(currencyName);
        if (it == s.allCurrencies.end()) return false;
        oldAmount = it->second;
        // The sum is taken in 64 bits so it cannot overflow: 2000000000 + 200000000 is above
        // 2147483647, so the amount stays 2000000000 instead of being cut to the limit.
        int64_t sum = int64_t{oldAmount} + amountToAdd;
        newAmount = amountToAdd < 0 || sum > std::numeric_limits<int32_t>::max() ? oldAmount
                                                                                 : static_cast<int32_t>(sum);
        it->second = newAmount;
    }
    // The lock must be released by now: SaveData takes the same non-recursive mutex, and so does a
    // listener that reads an amount.
    SaveData();
    if (newAmount != oldAmount)
        EventSystem::CallEvent(OtherGameEvents::CurrencyUpdated,
                               OnCurrencyUpdatedEventArgs(currencyName, newAmount, oldAmount, source));
    return true;
}

bool CurrencyManager::RemoveCurrency(const std::string& currencyName, int32_t amountToRemove,
                                     const std::string& source) {
    EnsureLoaded();
    State& s = S();
    int32_t oldAmount = 0, newAmount = 0;
    {
        std::lock_guard lock(s.mutex);
        auto it = s.allCurrencies.find(currencyName);
        if (it == s.allCurrencies.end()) return false;
        oldAmount = it->second;
        // Removing 50 from 30 gives max(0, -20) = 0, and removing -5 counts as removing 0.
        int64_t lowered = std::max<int64_t>(0, int64_t{oldAmount} - std::max(amountToRemove, 0));
        // The min keeps a balance that is already negative from being raised: for -10 less 5,
        // `lowered` is 0 and the result stays -10.
        newAmount = static_cast<int32_t>(std::min<int64_t>(oldAmount, lowered));
        it->second = newAmount;
    }
    SaveData();
    if (newAmount != oldAmount)
        EventSystem::CallEvent(OtherGameEvents::CurrencyUpdated,
                               OnCurrencyUpdatedEventArgs(currencyName, newAmount, oldAmount, source));
    return true;
}

bool CurrencyManager::HasEnoughCurrency(const std::string& currencyName, int32_t amount) {
    int32_t current = 0;
    // An unregistered currency is never enough, not even for a negative amount, because the
    // look-up result is tested before the -1 it leaves in `current`.
    return GetCurrencyAmount(currencyName, current) && current >= amount;
}

void CurrencyManager::SaveData() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.saver.Request();
}

namespace {
// Copies the amounts while the caller holds the lock. The returned function uses only this copy,
// so it can write the files without holding up changes to the table.
std::function<void()> CollectSave() {
    State& s = S();
    std::vector<std::pair<std::string, int32_t>> amounts;
    for (const std::string& name : s.order) amounts.emplace_back(name, s.allCurrencies[name]);
    return [amounts = std::move(amounts)] {
        // The folder may have gone since start-up; without it every write below would fail.
        FileStorage::CreateDirectory(Folder());
        std::string list;
        for (const auto& [name, amount] : amounts) {
            list.append(name).append("\n");
            FileStorage::SaveInt(Folder() + "/" + name, amount);
        }
        // The list goes last. If writing stops before it, a new currency's value file may exist
        // unlisted, and RegisterCurrency still finds it by name.
        FileStorage::SaveString(MainSaveFilePath(), list);
    };
}

}  // namespace

void CurrencyManager::WaitForSave() {
    S().saver.Wait();
}

void CurrencyManager::FlushPendingSave() {
    S().saver.Flush();
}

void CurrencyManager::ResetForTesting() {
    // Must come before the lock, since a save needs the same mutex to collect the amounts. The
    // files stay on disk, so the next EnsureLoaded reads them back.
    WaitForSave();
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.allCurrencies.clear();
    s.order.clear();
    s.loaded = false;
    s.saver.ResetLocked();
}
TOLVARAN_STATIC_RESET(&CurrencyManager::ResetForTesting);

void CurrencyManager::SetAfterCollectHookForTesting(std::function<void()> hook) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.saver.afterCollectHook = std::move(hook);
}

}  // namespace Keltra::Currencies
