/*
 * Keeps the player's items in two lists, one saved to a file and one held only in memory, and
 * announces count changes of the saved one as events. Init loads the file once and then connects
 * the listeners for count requests and purchases. A change to the saved list edits it under the
 * state mutex, releases the mutex, and then requests a delayed save and raises the event. That
 * release matters: the mutex is not recursive, and both SaveData and listeners asking for a count
 * lock it again.
 */
#include "gameflow/equipment/EquipmentManager.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>

#include "engine/core/StaticResets.h"
#include "engine/storage/Storage.h"
#include "engine/tasks/CancellationSource.h"
#include "engine/tasks/Tasks.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"
#include "framework/storage/DebouncedSave.h"
#include "framework/storage/FileStorage.h"

namespace Keltra::Equipment {

using Keltra::Events::EventSystem;
using Keltra::Events::Listener;
using Keltra::Storage::Files::FileStorage;

namespace {

const Logs::Log log("EquipmentManager");

constexpr char kSeparator = '\x1f';

using Items = std::vector<std::pair<std::string, int32_t>>;

// Runs under the state lock: the file's text as it is now, and the write that stores it.
std::function<void()> CollectSave();

// The mutex guards both lists and the flags, and the saver shares it. Find and Contains do not
// lock, so callers working on these lists must already hold it.
struct State {
    std::mutex mutex;
    // Kept in insertion order, which is the order of the file's lines.
    Items equipment;
    // CollectSave does not read this list, so its items are gone after a restart.
    Items temporaryEquipment;
    bool loaded = false;

    // Declared after the mutex it refers to, so it is constructed later and destroyed earlier.
    Storage::DebouncedSave saver{mutex, [] { return EquipmentManager::saveDelayMilliseconds; }, &CollectSave,
                                 [](const std::exception& e) { log.Exception(e, "SaveData"); }};
    // 0 means that no flush handler has been registered yet.
    int flushToken = 0;
};

State& S() {
    static State state;
    return state;
}

Items::iterator Find(Items& items, const std::string& name) {
    return std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.first == name; });
}

bool Contains(Items& items, const std::string& name) {
    return Find(items, name) != items.end();
}

// Counts never wrap around: a result past the 32-bit range stops at its end.
int32_t Saturate(int64_t count) {
    // The sum arrives in 64 bits: 2147483647 + 1 is still exact there and is then clamped back to
    // 2147483647.
    return static_cast<int32_t>(
        std::clamp<int64_t>(count, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool ParseCount(std::string_view text, int32_t& out) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    // from_chars accepts neither spaces nor a leading plus, so both are stripped first: " +12"
    // followed by a carriage return reads as 12.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // Rejects trailing characters such as "12a" as well as values outside the 32-bit range.
    return error == std::errc() && end == text.data() + text.size();
}

// A name becomes one line of the save file: a line feed or a separator in it would garble every line after.
bool IsStorableName(const std::string& name, const char* method) {
    // With a separator inside the name, Load would split too early: the name "a", separator, "b"
    // with count 3 would come back as "a" with the count "b", which ends the load.
    if (name.find_first_of("\n\x1e\x1f") == std::string::npos) return true;
    log.Error("refused item name with a line feed or separator", method);
    return false;
}

void RaiseCountUpdated(const std::string& name, int32_t count) {
    EventSystem::CallEvent(GameEvent::ItemCountUpdated, CountUpdatedEventArgs(name, count));
}

void OnItemCountUpdateRequest(const Events::EventArgs<>* args) {
    // A request is answered with the same event that a change raises, so one listener can serve
    // both. An item not in the saved list is reported as 0.
    if (auto* request = Events::ArgsAs<CountUpdateRequestEventArgs>(args))
        RaiseCountUpdated(request->name, EquipmentManager::GetItemCount(request->name));
}

void OnItemPurchased(const Events::EventArgs<>* args) {
    auto* purchase = Events::ArgsAs<ItemPurchasedArgs>(args);
    if (!purchase) return;
    // Purchases of other types are ignored here.
    if (purchase->type == "Equipment")
        EquipmentManager::AddItem(purchase->name, purchase->amount);
    else if (purchase->type == "TemporaryEquipment")
        EquipmentManager::AddTemporaryItem(purchase->name, purchase->amount);
}

// Reads the file line by line; the first bad line ends the load, keeping what came before it.
void Load() {
    // No file simply means nothing has been saved yet, so the list stays empty without an error.
    if (!FileStorage::FileExists(EquipmentManager::saveFileName)) return;
    std::string text;
    if (!FileStorage::ReadString(EquipmentManager::saveFileName, text)) {
        log.Error("could not read the saved items", "Load");
        return;
    }
    State& s = S();
    // Held for the whole parse, which is why the duplicate check uses Contains: HasItem would lock
    // the same mutex again.
    std::lock_guard lock(s.mutex);
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        // A last line without a line feed makes find return npos, which min turns into the end of
        // the text; start then passes the end and the loop stops.
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        // Counted before the blank-line check, so the number in the log matches the line in the
        // file.
        ++lineNumber;
        if (line.empty()) continue;
        const size_t separator = line.find(kSeparator);
        std::string error;
        int32_t count = 0;
        std::string name;
        if (separator == std::string_view::npos) {
            error = "no separator";
        } else {
            name = std::string(line.substr(0, separator));
            std::string_view number = line.substr(separator + 1);
            // Only the field right after the name is read; anything behind a second separator is
            // ignored.
            number = number.substr(0, number.find(kSeparator));
            if (!ParseCount(number, count))
                error = "bad count '" + std::string(number) + "'";
            else if (Contains(s.equipment, name))
                error = "'" + name + "' listed twice";
        }
        if (!error.empty()) {
            log.Error("saved items line " + std::to_string(lineNumber) + ": " + error +
                          "; the rest of the file is skipped",
                      "Load");
            return;
        }
        s.equipment.emplace_back(std::move(name), count);
    }
}

std::function<void()> CollectSave() {
    State& s = S();
    std::string text;
    size_t size = 0;
    // An estimate for the reservation only: separator, line feed and two digits. Longer counts
    // just make the string grow.
    for (const auto& [name, count] : s.equipment) size += name.size() + 4;
    text.reserve(size);
    for (const auto& [name, count] : s.equipment)
        text.append(name).append(1, kSeparator).append(std::to_string(count)).append(1, '\n');
    // The write owns its copy of the text, so it needs no state lock, and later changes to the
    // list cannot alter it.
    return [text = std::move(text)] {
        // The storage folder may have gone since start-up; without it the write would fail.
        FileStorage::CreateDirectory("");
        if (!FileStorage::SaveString(EquipmentManager::saveFileName, text))
            log.Error("could not write the saved items; the next change saves them again", "SaveData");
    };
}

std::string DescribeItems() {
    std::string text;
    // GetItems returns a copy made under the lock, so the text is built without holding it. Two
    // entries read like "MedKit=2,Grenade=5".
    for (const auto& [name, count] : EquipmentManager::GetItems()) {
        if (!text.empty()) text += ',';
        text += name + "=" + std::to_string(count);
    }
    return text;
}

}  // namespace

void EquipmentManager::Init() {
    State& s = S();
    bool load = false;
    {
        std::lock_guard lock(s.mutex);
        if (s.flushToken == 0)
            s.flushToken = Engine::Storage::AddFlushHandler(&EquipmentManager::FlushPendingSave);
        // Read and set in one locked step, so a repeated Init does not load the file again and hit
        // its own entries as duplicates. Load itself locks the mutex and therefore has to run
        // after this block.
        load = !s.loaded;
        s.loaded = true;
    }
    Engine::Storage::InstallFlushHost();
    if (load) Load();
    // Connected after the load, so the first count request is answered from the saved items.
    EventSystem::RegisterEventListener(GameEvent::ItemCountUpdateRequest,
                                       Listener::Of(&OnItemCountUpdateRequest));
    EventSystem::RegisterEventListener(GameEvent::ItemPurchased, Listener::Of(&OnItemPurchased));
    Commands::CommandConsole::RegisterValue("items", &DescribeItems);
}

bool EquipmentManager::HasItem(const std::string& name) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Tests for an entry, not for a positive count.
    return Contains(s.equipment, name);
}

bool EquipmentManager::HasTemporaryItem(const std::string& name) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return Contains(s.temporaryEquipment, name);
}

int32_t EquipmentManager::GetItemCount(const std::string& name) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto it = Find(s.equipment, name);
    return it == s.equipment.end() ? 0 : it->second;
}

bool EquipmentManager::HasEnoughOfItem(const std::string& name, int32_t count) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto it = Find(s.equipment, name);
    // A missing item fails even when count is 0.
    return it != s.equipment.end() && it->second >= count;
}

bool EquipmentManager::HasEnoughOfTemporaryItem(const std::string& name, int32_t count) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto it = Find(s.temporaryEquipment, name);
    return it != s.temporaryEquipment.end() && it->second >= count;
}

void EquipmentManager::AddItem(const std::string& name, int32_t count) {
    if (!IsStorableName(name, "AddItem")) return;
    State& s = S();
    int32_t total = 0;
    {
        std::lock_guard lock(s.mutex);
        auto it = Find(s.equipment, name);
        if (it == s.equipment.end()) {
            s.equipment.emplace_back(name, count);
            total = count;
        } else {
            // The total is copied out so that the event can be raised after the lock is released.
            total = it->second = Saturate(int64_t{it->second} + count);
        }
        // Owning an item replaces its temporary entry, whose count is dropped and not added: 3
        // temporary ones followed by AddItem of 2 leave 2.
        if (auto temp = Find(s.temporaryEquipment, name); temp != s.temporaryEquipment.end())
            s.temporaryEquipment.erase(temp);
    }
    SaveData();
    RaiseCountUpdated(name, total);
}

void EquipmentManager::AddTemporaryItem(const std::string& name, int32_t count) {
    if (!IsStorableName(name, "AddTemporaryItem")) return;
    // An item already owned is topped up in the saved list instead, which also saves it and raises
    // the event.
    if (HasItem(name)) {
        AddItem(name, count);
        return;
    }
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto it = Find(s.temporaryEquipment, name);
    if (it == s.temporaryEquipment.end())
        s.temporaryEquipment.emplace_back(name, count);
    else
        it->second = Saturate(int64_t{it->second} + count);
}

bool EquipmentManager::RemoveItem(const std::string& name, int32_t count) {
    State& s = S();
    int32_t left = 0;
    {
        std::lock_guard lock(s.mutex);
        auto it = Find(s.equipment, name);
        // All or nothing: asking for 3 when 2 are held changes nothing, raises no event and
        // returns false.
        if (it == s.equipment.end() || it->second < count) return false;
        left = it->second = Saturate(int64_t{it->second} - count);
    }
    // Raised while an entry that reached 0 is still listed, so a listener sees a count of 0 but
    // HasItem still true.
    RaiseCountUpdated(name, left);
    {
        std::lock_guard lock(s.mutex);
        // Looked up again because the lock was released and a listener may have changed the list;
        // if it added the item back, the count is no longer 0 and the entry stays.
        auto it = Find(s.equipment, name);
        if (it != s.equipment.end() && it->second == 0) s.equipment.erase(it);
    }
    SaveData();
    return true;
}

bool EquipmentManager::RemoveTemporaryItem(const std::string& name, int32_t count) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto it = Find(s.temporaryEquipment, name);
    if (it == s.temporaryEquipment.end() || it->second < count) return false;
    // Unlike in RemoveItem, an entry that reaches 0 stays listed, and neither a save nor an event
    // follows.
    it->second = Saturate(int64_t{it->second} - count);
    return true;
}

void EquipmentManager::ResetTemporaryItems() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.temporaryEquipment.clear();
}

std::vector<std::pair<std::string, int32_t>> EquipmentManager::GetItems() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.equipment;
}

void EquipmentManager::SaveData() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Request is made with the state lock held, so callers of SaveData must have released it.
    s.saver.Request();
}

void EquipmentManager::WaitForSave() {
    // Called without the lock, as the saver shares the mutex and collects the text under it; the
    // same goes for Flush.
    S().saver.Wait();
}

void EquipmentManager::FlushPendingSave() {
    S().saver.Flush();
}

void EquipmentManager::ResetForTesting() {
    // Comes before the lists are cleared, since a save still pending would otherwise collect an
    // empty list and overwrite the file.
    WaitForSave();
    State& s = S();
    {
        std::lock_guard lock(s.mutex);
        s.equipment.clear();
        s.temporaryEquipment.clear();
        // Lets the next Init read the file again. flushToken is left alone, so the flush handler
        // is not registered twice.
        s.loaded = false;
        s.saver.ResetLocked();
    }
    // Init registers both listeners each time it runs, so they are removed here to keep a later
    // Init from doubling them.
    EventSystem::UnRegisterEventListener(GameEvent::ItemCountUpdateRequest,
                                         Listener::Of(&OnItemCountUpdateRequest));
    EventSystem::UnRegisterEventListener(GameEvent::ItemPurchased, Listener::Of(&OnItemPurchased));
}
TOLVARAN_STATIC_RESET(&EquipmentManager::ResetForTesting);

void EquipmentManager::SetAfterCollectHookForTesting(std::function<void()> hook) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.saver.afterCollectHook = std::move(hook);
}

}  // namespace Keltra::Equipment
