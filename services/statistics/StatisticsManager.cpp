/*
 * Holds named bool, int and float values in one process-wide state, moves them on bus events or
 * direct calls, and keeps them in text files. An event reaches a kept declaration, whose filter
 * turns the payload into a change. The update call applies it under the lock, marks that kind
 * changed, requests a delayed save and announces the result once the lock is free. A save
 * snapshots the changed kinds as text, then writes the files outside the lock. Loading must
 * precede declaring, because a name already present keeps its value and a declared zero would win
 * over the saved one.
 */
#include "services/statistics/StatisticsManager.h"

#include <cstdint>
#include <exception>
#include <list>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/core/StaticResets.h"
#include "engine/storage/Storage.h"
#include "framework/events/EventSystem.h"
#include "framework/events/Listener.h"
#include "framework/logs/Log.h"
#include "framework/storage/DamagedCopy.h"
#include "framework/storage/DebouncedSave.h"
#include "framework/storage/FileStorage.h"
#include "framework/storage/TextRecords.h"

namespace Keltra::Statistics {

using Events::EventArgs;
using Events::EventSystem;
using Events::Listener;
using Storage::Files::FileStorage;
namespace Text = Storage::TextRecords;

namespace {

const Logs::Log log("StatisticsManager");

// One kind of statistic: values in first-stored order and whether they changed since the last write.
template <class T>
struct Kind {
    std::vector<std::pair<std::string, T>> values;
    // Set under the lock by updates and by a failed write, and cleared when CollectSave takes its
    // snapshot.
    bool changed = false;

    // Linear search. The pointer goes into the vector, so it is valid only until the next append,
    // and the callers hold the lock while they use it.
    T* Find(const std::string& name) {
        for (auto& [n, v] : values)
            if (n == name) return &v;
        return nullptr;
    }
};

// Serialize and LoadInto pick these overloads by value type. Format and Parse of one type must
// stay a matching pair, since the next start reads what a save wrote.
std::string Format(bool v) {
    return Text::FormatBool(v);
}
std::string Format(int v) {
    return std::to_string(v);
}
std::string Format(float v) {
    return Text::FormatFloat(v);
}
bool Parse(const std::string& text, bool& v) {
    return Text::ParseBool(text, v);
}
bool Parse(const std::string& text, int& v) {
    return Text::ParseInt(text, v);
}
bool Parse(const std::string& text, float& v) {
    return Text::ParseFloat(text, v);
}

// Declared early because State hands its address to the saver, while its body needs S().
std::function<void()> CollectSave();

// A declaration's listener: one per declaration, so declaring twice counts twice.
struct Declaration {
    std::string name;
    // Kept after registration because ResetForTesting needs it to unregister the listener.
    std::string eventName;
    StatisticsManager::BoolFilter boolFilter;
    StatisticsManager::IntFilter intFilter;
    StatisticsManager::FloatFilter floatFilter;
    // Selects the update call and which one of the three filters is consulted.
    enum class Of { Bool, Int, Float } of = Of::Bool;

    void On(const EventArgs<>* args) {
        switch (of) {
            case Of::Bool:
                if (boolFilter) {
                    // A false from the filter is passed on too, so it is announced and saved for
                    // as long as the flag is still false.
                    StatisticsManager::UpdateBoolStat(name, boolFilter(args));
                } else if (bool value = false; StatisticsManager::GetBoolStatValue(name, value) && !value) {
                    // Without a filter the event itself means true. The check before it leaves
                    // later events, and undeclared names, without effect.
                    StatisticsManager::UpdateBoolStat(name, true);
                }
                break;
            case Of::Int:
                // The filter runs before the update takes the lock, so it may read statistics
                // itself. Under the lock, which is not recursive, such a read would deadlock.
                StatisticsManager::UpdateIntStatCount(name, intFilter ? intFilter(args) : 1);
                break;
            case Of::Float:
                StatisticsManager::UpdateFloatStatCount(name, floatFilter ? floatFilter(args) : 1.0f);
                break;
        }
    }
};

// The lock covers the three kinds, the write count and the flush token. It is declared first
// because the saver is built with a reference to it, and members are destroyed in reverse order,
// so the saver goes before the lock.
struct State {
    std::mutex mutex;
    Kind<bool> bools;
    Kind<int> ints;
    Kind<float> floats;
    // A list, because listeners hold the address of their element and a vector would move its
    // elements as it grows.
    std::list<Declaration> declarations;
    // Counts files written, not saves: one save covering changed ints and floats adds 2.
    int writes = 0;
    // 0 means no flush handler is registered.
    int flushToken = 0;
    Storage::DebouncedSave saver{mutex, [] { return StatisticsManager::saveDelayMilliseconds; }, &CollectSave,
                                 [](const std::exception& e) { log.Exception(e, "SaveData"); }};
};

// Built on first use, so callers do not depend on the order in which static objects of different
// files are initialised.
State& S() {
    static State state;
    return state;
}

// One line per value, in stored order. A name must not contain the separator or a line break,
// since LoadInto splits on both.
template <class T>
std::string Serialize(const Kind<T>& kind) {
    std::string text;
    for (const auto& [name, value] : kind.values)
        text.append(name).append(Text::kFieldSeparator).append(Format(value)).append("\n");
    return text;
}

// Merges text into the kind. Only a damaged line makes the result false; a duplicate is logged but
// still counts as readable. Two lines giving one name 3 and then 5 leave 3 and return true.
template <class T>
bool LoadInto(Kind<T>& kind, const std::string& text, const char* file) {
    bool clean = true;
    for (const std::string& line : Text::SplitNonEmpty(text, "\n")) {
        const auto fields = Text::SplitNonEmpty(line, Text::kFieldSeparator);
        T value{};
        if (fields.size() < 2 || !Parse(fields[1], value)) {
            log.Warning(std::string("skipped a damaged line of '") + file + "': '" + line + "'", "Init");
            clean = false;
            continue;
        }
        // Only loaded names are trimmed, so a statistic should be declared without blanks around
        // its name or it will not match its saved line.
        const std::string name = Text::Trim(fields[0]);
        if (kind.Find(name)) {
            log.Warning(std::string("'") + name + "' is in '" + file + "' twice: keeping the first value",
                        "Init");
            continue;
        }
        // The changed flag stays as it was, so loading alone causes no write.
        kind.values.emplace_back(name, value);
    }
    return clean;
}

// Reads the file before taking the lock and holds the lock just for the merge. A missing or
// unreadable file leaves the kind as it is.
template <class T>
void LoadFile(Kind<T>& kind, const char* file) {
    std::string text;
    if (!FileStorage::FileExists(file) || !FileStorage::ReadString(file, text)) return;
    bool clean = true;
    {
        std::lock_guard lock(S().mutex);
        clean = LoadInto(kind, text, file);
    }
    // The next save would drop what the skipped lines held.
    if (!clean) Storage::Files::KeepDamagedCopy(file);
}

void Declare(Declaration declaration) {
    if (declaration.eventName.empty()) return;
    // The listener must point at the stored element; the parameter is gone when this function
    // returns.
    Declaration& kept = S().declarations.emplace_back(std::move(declaration));
    EventSystem::RegisterEventListener(kept.eventName, Listener::Of(&kept, &Declaration::On));
}

// A loaded value stays, a new one starts at false or 0. The kind is not marked changed, so a new
// zero reaches the file with the next real change of its kind.
template <class T>
void AddMissing(Kind<T>& kind, const std::string& name) {
    std::lock_guard lock(S().mutex);
    if (!kind.Find(name)) kind.values.emplace_back(name, T{});
}

// A write that fails leaves its kind marked changed, so the next save tries again.
std::function<void()> WriteOf(const char* file, std::string text, bool Kind<bool>::*, int which) {
    // The closure owns its text, so later updates do not alter a write already collected. The path
    // is kept as a bare pointer, which holds because the callers pass constants.
    return [file, text = std::move(text), which] {
        if (FileStorage::SaveString(file, text)) {
            std::lock_guard lock(S().mutex);
            ++S().writes;
            return;
        }
        std::lock_guard lock(S().mutex);
        // The numbers must match those CollectSave passes: 0 bools, 1 ints, 2 floats. No save is
        // requested here; the flag waits for the next one.
        if (which == 0)
            S().bools.changed = true;
        else if (which == 1)
            S().ints.changed = true;
        else
            S().floats.changed = true;
    };
}

// Works in two phases. This part reads the kinds without locking, so the lock must already be
// held; the returned closure locks for itself, so it must run with the lock free.
std::function<void()> CollectSave() {
    State& s = S();
    std::vector<std::function<void()>> writes;
    // The flag is cleared with the snapshot, not after the write, so an update arriving during the
    // write sets it again and is saved next time.
    if (std::exchange(s.bools.changed, false))
        writes.push_back(WriteOf(StatisticsManager::kBoolFile, Serialize(s.bools), nullptr, 0));
    if (std::exchange(s.ints.changed, false))
        writes.push_back(WriteOf(StatisticsManager::kIntFile, Serialize(s.ints), nullptr, 1));
    if (std::exchange(s.floats.changed, false))
        writes.push_back(WriteOf(StatisticsManager::kFloatFile, Serialize(s.floats), nullptr, 2));
    return [writes = std::move(writes)] {
        if (writes.empty()) return;
        FileStorage::CreateDirectory(StatisticsManager::kFolder);
        for (const auto& write : writes) write();
    };
}

}  // namespace

void StatisticsManager::Init() {
    State& s = S();
    LoadFile(s.bools, kBoolFile);
    LoadFile(s.ints, kIntFile);
    LoadFile(s.floats, kFloatFile);
    {
        std::lock_guard lock(s.mutex);
        // A repeated Init must not add a second handler.
        if (s.flushToken == 0)
            s.flushToken = Engine::Storage::AddFlushHandler(&StatisticsManager::FlushPendingSave);
    }
    Engine::Storage::InstallFlushHost();
}

void StatisticsManager::AddBoolStat(const std::string& statName, const std::string& updateEventName,
                                    BoolFilter filter) {
    // The value has to exist before the listener does, because updates to unknown names are
    // dropped.
    AddMissing(S().bools, statName);
    Declare({statName, updateEventName, std::move(filter), nullptr, nullptr, Declaration::Of::Bool});
}

void StatisticsManager::AddIntStat(const std::string& statName, const std::string& countUpdateEventName,
                                   IntFilter filter) {
    AddMissing(S().ints, statName);
    Declare({statName, countUpdateEventName, nullptr, std::move(filter), nullptr, Declaration::Of::Int});
}

void StatisticsManager::AddFloatStat(const std::string& statName, const std::string& countUpdateEventName,
                                     FloatFilter filter) {
    AddMissing(S().floats, statName);
    Declare({statName, countUpdateEventName, nullptr, nullptr, std::move(filter), Declaration::Of::Float});
}

void StatisticsManager::UpdateBoolStat(const std::string& statName, bool newState) {
    State& s = S();
    {
        std::lock_guard lock(s.mutex);
        bool* value = s.bools.Find(statName);
        // An unknown name or a flag already true ends here, with no save and no event.
        if (!value || *value) return;
        *value = newState;
        s.bools.changed = true;
        s.saver.Request();
    }
    // Raised after the lock is released, so listeners may read or update statistics. The int and
    // float updates do the same.
    EventSystem::CallEvent(kBoolUpdatedEvent, EventArgs<std::string, bool>(statName, newState));
}

// A negative count subtracts: 5 with -4 gives 1. At the top, 2147483647 plus 1 becomes
// -2147483648. The event carries the new total, not the step.
void StatisticsManager::UpdateIntStatCount(const std::string& statName, int additionalCount) {
    State& s = S();
    int total = 0;
    {
        std::lock_guard lock(s.mutex);
        int* value = s.ints.Find(statName);
        if (!value) return;
        // Wraps around at the limits on purpose; signed overflow would be undefined.
        *value = static_cast<int32_t>(static_cast<uint32_t>(*value) + static_cast<uint32_t>(additionalCount));
        // Copied under the lock, since the pointer must not be used after it.
        total = *value;
        s.ints.changed = true;
        s.saver.Request();
    }
    EventSystem::CallEvent(kIntUpdatedEvent, EventArgs<std::string, int>(statName, total));
}

void StatisticsManager::UpdateFloatStatCount(const std::string& statName, float additionalCount) {
    State& s = S();
    float total = 0;
    {
        std::lock_guard lock(s.mutex);
        float* value = s.floats.Find(statName);
        if (!value) return;
        *value += additionalCount;
        total = *value;
        s.floats.changed = true;
        s.saver.Request();
    }
    EventSystem::CallEvent(kFloatUpdatedEvent, EventArgs<std::string, float>(statName, total));
}

bool StatisticsManager::GetBoolStatValue(const std::string& statName, bool& value) {
    std::lock_guard lock(S().mutex);
    const bool* found = S().bools.Find(statName);
    // The output is overwritten even for an unknown name; the return value tells a real false or 0
    // from a missing statistic.
    value = found ? *found : false;
    return found != nullptr;
}

bool StatisticsManager::GetIntStatValue(const std::string& statName, int& value) {
    std::lock_guard lock(S().mutex);
    const int* found = S().ints.Find(statName);
    value = found ? *found : 0;
    return found != nullptr;
}

bool StatisticsManager::GetFloatStatValue(const std::string& statName, float& value) {
    std::lock_guard lock(S().mutex);
    const float* found = S().floats.Find(statName);
    value = found ? *found : 0.0f;
    return found != nullptr;
}

std::string StatisticsManager::GetSerializedBoolStats() {
    std::lock_guard lock(S().mutex);
    return Serialize(S().bools);
}

std::string StatisticsManager::GetSerializedIntStats() {
    std::lock_guard lock(S().mutex);
    return Serialize(S().ints);
}

std::string StatisticsManager::GetSerializedFloatStats() {
    std::lock_guard lock(S().mutex);
    return Serialize(S().floats);
}

bool StatisticsManager::LoadSerializedBoolStats(const std::string& text) {
    std::lock_guard lock(S().mutex);
    // The path only labels log warnings; the file is not touched.
    return LoadInto(S().bools, text, kBoolFile);
}

bool StatisticsManager::LoadSerializedIntStats(const std::string& text) {
    std::lock_guard lock(S().mutex);
    return LoadInto(S().ints, text, kIntFile);
}

bool StatisticsManager::LoadSerializedFloatStats(const std::string& text) {
    std::lock_guard lock(S().mutex);
    return LoadInto(S().floats, text, kFloatFile);
}

// Only requests a save. Kinds not marked changed are still skipped, so with no changes nothing is
// written.
void StatisticsManager::SaveData() {
    std::lock_guard lock(S().mutex);
    S().saver.Request();
}

std::vector<std::string> StatisticsManager::Describe() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    std::vector<std::string> lines;
    for (const auto& [name, value] : s.bools.values) lines.push_back("stat " + name + " = " + Format(value));
    for (const auto& [name, value] : s.ints.values) lines.push_back("stat " + name + " = " + Format(value));
    for (const auto& [name, value] : s.floats.values) lines.push_back("stat " + name + " = " + Format(value));
    return lines;
}

void StatisticsManager::WaitForSave() {
    // Called without the lock, because the write closures need it to finish.
    S().saver.Wait();
}

void StatisticsManager::FlushPendingSave() {
    S().saver.Flush();
}

int StatisticsManager::writeCount() {
    std::lock_guard lock(S().mutex);
    return S().writes;
}

void StatisticsManager::SetAfterCollectHookForTesting(std::function<void()> hook) {
    std::lock_guard lock(S().mutex);
    S().saver.afterCollectHook = std::move(hook);
}

// Waits first, so that no write is still running when the state is cleared. Listeners are
// unregistered before the list is emptied, because they point at its elements.
void StatisticsManager::ResetForTesting() {
    WaitForSave();
    State& s = S();
    for (Declaration& d : s.declarations)
        EventSystem::UnRegisterEventListener(d.eventName, Listener::Of(&d, &Declaration::On));
    s.declarations.clear();
    int token = 0;
    {
        std::lock_guard lock(s.mutex);
        s.bools = {};
        s.ints = {};
        s.floats = {};
        s.writes = 0;
        // Setting the token to 0 lets a later Init register the handler again.
        token = std::exchange(s.flushToken, 0);
        s.saver.ResetLocked();
    }
    if (token) Engine::Storage::RemoveFlushHandler(token);
}
TOLVARAN_STATIC_RESET(&StatisticsManager::ResetForTesting);

}  // namespace Keltra::Statistics
