/*
 * Keeps named values in memory and mirrors them to a text file with one line per entry. StartLoad
 * sends Load to a worker, which parses the file, merges it with whatever was stored meanwhile and
 * then sets loaded_. Store and Confirm change the entries and call RequestSave, which passes the
 * request to the debounced saver or, before the load is done, leaves savePending_ for Load to pick
 * up. The saver calls CollectSave for a snapshot and the job that writes it.
 */
#include "services/achievements/ConfirmedValueStore.h"

#include <exception>
#include <utility>

#include "engine/storage/Storage.h"
#include "engine/tasks/Tasks.h"
#include "framework/logs/Log.h"
#include "framework/mainthreads/MainThreadQueue.h"
#include "framework/storage/DamagedCopy.h"
#include "framework/storage/FileStorage.h"
#include "framework/storage/TextRecords.h"

namespace Keltra::AchievementsAndLeaderboards {

using Storage::Files::FileStorage;
namespace Text = Storage::TextRecords;

namespace {

// The load's merge rule: the higher value wins; an equal one is confirmed when either side is.
void Merge(ConfirmedValueStore::Entry& kept, const ConfirmedValueStore::Entry& other) {
    // With 40 confirmed in the file and 55 unconfirmed in memory, the result is 55 unconfirmed:
    // the flag travels with the value it belongs to.
    if (other.value > kept.value) {
        kept.value = other.value;
        kept.confirmed = other.confirmed;
    } else if (other.value == kept.value) {
        kept.confirmed = kept.confirmed || other.confirmed;
    }
}

}  // namespace

// Member order matters: saver_ is declared last, so options_ is filled before its log name is
// copied here, and the entries and mutex its callbacks use are built before it and destroyed after
// it.
ConfirmedValueStore::ConfirmedValueStore(Options options)
    : options_(std::move(options)),
      saver_(
          mutex_, [] { return kSaveDelayMs; }, [this] { return CollectSave(); },
          [name = options_.logName](const std::exception& e) { Logs::Log(name).Exception(e, "Save"); }) {}

void ConfirmedValueStore::StartLoad() {
    {
        std::lock_guard lock(mutex_);
        if (loadStarted_) return;
        loadStarted_ = true;
        // Zero means no handler is registered.
        if (flushToken_ == 0) flushToken_ = Engine::Storage::AddFlushHandler([this] { Flush(); });
        // The task is stored under the lock so that WaitIdle sees it. Load takes the same mutex,
        // so it must not run on this thread inside this block.
        loadTask_ = Engine::Tasks::Run([this] { Load(); });
    }
    Engine::Storage::InstallFlushHost();
}

bool ConfirmedValueStore::loaded() const {
    std::lock_guard lock(mutex_);
    return loaded_;
}

void ConfirmedValueStore::Load() {
    const Logs::Log log(options_.logName);
    std::vector<Entry> read;
    bool damaged = false;
    try {
        if (!FileStorage::DirectoryExists(options_.folder)) {
            FileStorage::CreateDirectory(options_.folder);
        } else if (std::string text;
                   FileStorage::FileExists(options_.file) && FileStorage::ReadString(options_.file, text)) {
            for (const std::string& line : Text::SplitNonEmpty(text, "\n")) {
                const auto fields = Text::SplitNonEmpty(line, Text::kFieldSeparator);
                Entry entry;
                // A line holds name, value and flag in that order; fields beyond the third are
                // ignored.
                bool ok = fields.size() >= 3;
                if (ok) {
                    entry.name = Text::Trim(fields[0]);
                    ok = Text::ParseDouble(fields[1], entry.value);
                }
                // The option decides between keeping the value as unconfirmed and treating the
                // whole line as damaged.
                if (ok && !Text::ParseBool(fields[2], entry.confirmed)) {
                    entry.confirmed = false;
                    ok = options_.unreadableFlagIsUnconfirmed;
                }
                if (!ok) {
                    log.Warning("skipped a damaged line of '" + options_.file + "': '" + line + "'", "Load");
                    damaged = true;
                    continue;
                }
                read.push_back(std::move(entry));
            }
        }
    } catch (const std::exception& e) {
        log.Exception(e, "Load");
    }
    // The next save would drop what the skipped lines held.
    if (damaged) Storage::Files::KeepDamagedCopy(options_.file);

    std::function<void()> hook;
    {
        std::lock_guard lock(mutex_);
        // Copied under the lock but called without it, so the hook may itself call Store, which
        // locks the same mutex.
        hook = beforeMergeHook;
    }
    if (hook) hook();

    // Held to the end, so other threads see either the old entries with loaded_ false or the
    // merged ones with it true.
    std::lock_guard lock(mutex_);
    // File entries first, in file order; values stored meanwhile merge in, new names follow.
    std::vector<Entry> merged;
    // The pointer is good only until `merged` grows, so it is used at once. The same lookup folds
    // repeated names in the file: values 3 and 5 under one name leave a single entry with 5.
    auto find = [&merged](const std::string& name) -> Entry* {
        for (Entry& e : merged)
            if (e.name == name) return &e;
        return nullptr;
    };
    for (Entry& entry : read) {
        if (Entry* kept = find(entry.name))
            Merge(*kept, entry);
        else
            merged.push_back(std::move(entry));
    }
    const size_t fromFile = merged.size();
    for (const Entry& entry : entries_) {
        if (Entry* kept = find(entry.name))
            Merge(*kept, entry);
        else
            merged.push_back(entry);
    }
    // Values stored during the load may be missing from the file, so they call for a save; an
    // undisturbed load writes nothing.
    const bool changedMeanwhile = !entries_.empty() || merged.size() != fromFile;
    entries_ = std::move(merged);
    loaded_ = true;
    if (savePending_ || changedMeanwhile) {
        savePending_ = false;
        saver_.Request();
    }
}

// The caller must hold mutex_, and the pointer is valid only until entries_ grows or is replaced.
ConfirmedValueStore::Entry* ConfirmedValueStore::FindLocked(const std::string& name) {
    for (Entry& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

void ConfirmedValueStore::Store(const std::string& name, double value) {
    {
        std::lock_guard lock(mutex_);
        Entry* entry = FindLocked(name);
        if (!entry) entry = &entries_.emplace_back(Entry{name, 0, false});
        // The new value replaces the old even when it is lower; keeping the best is left to the
        // caller.
        entry->value = value;
        entry->confirmed = false;
    }
    // Called after the block has released the mutex, because RequestSave locks it again and
    // std::mutex is not recursive.
    RequestSave();
}

bool ConfirmedValueStore::Confirm(const std::string& name, double value,
                                  const std::function<double(double)>& comparable) {
    {
        std::lock_guard lock(mutex_);
        Entry* entry = FindLocked(name);
        if (!entry) {
            entries_.push_back({name, value, true});
        } else if (value >= comparable(entry->value)) {
            entry->value = value;
            entry->confirmed = true;
        } else {
            // A late answer for an older, lower value: the newer one still waits for its own.
            return false;
        }
    }
    RequestSave();
    return true;
}

bool ConfirmedValueStore::Find(const std::string& name, Entry& out) const {
    std::lock_guard lock(mutex_);
    for (const Entry& e : entries_)
        if (e.name == name) {
            out = e;
            return true;
        }
    return false;
}

std::vector<ConfirmedValueStore::Entry> ConfirmedValueStore::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

void ConfirmedValueStore::RequestSave() {
    std::lock_guard lock(mutex_);
    if (!loaded_) {
        savePending_ = true;
        return;
    }
    saver_.Request();
}

void ConfirmedValueStore::ScheduleResend(float seconds, std::function<void()> resend) {
    // The queued call captures `this`, so the store must outlive it. While the load is unfinished
    // it queues itself again every 0.1 s.
    MainThreads::MainThreadQueue::Schedule(seconds, [this, resend = std::move(resend)] {
        if (loaded())
            resend();
        else
            ScheduleResend(0.1f, resend);
    });
}

// Reads entries_ without locking, so it must be called with mutex_ held. The returned job owns its
// text and paths and can write the file without the lock.
std::function<void()> ConfirmedValueStore::CollectSave() {
    std::string text;
    for (const Entry& e : entries_) {
        text.append(e.name)
            .append(Text::kFieldSeparator)
            .append(Text::FormatDouble(e.value))
            .append(Text::kFieldSeparator)
            .append(Text::FormatBool(e.confirmed))
            .append("\n");
    }
    return [folder = options_.folder, file = options_.file, text = std::move(text)] {
        FileStorage::CreateDirectory(folder);
        FileStorage::SaveString(file, text);
    };
}

void ConfirmedValueStore::WaitIdle() {
    Engine::Task<> load;
    {
        std::lock_guard lock(mutex_);
        // The wait happens outside the lock because Load needs the mutex to finish. The saver
        // comes second, as the end of the load may request a save.
        load = loadTask_;
    }
    load.Wait();
    saver_.Wait();
}

void ConfirmedValueStore::Flush() {
    saver_.Flush();
}

void ConfirmedValueStore::ResetForTesting() {
    WaitIdle();
    int token = 0;
    {
        std::lock_guard lock(mutex_);
        entries_.clear();
        loadStarted_ = loaded_ = savePending_ = false;
        loadTask_ = {};
        beforeMergeHook = nullptr;
        saver_.ResetLocked();
        // Zeroing the token lets a later StartLoad register its flush handler again.
        token = std::exchange(flushToken_, 0);
    }
    if (token) Engine::Storage::RemoveFlushHandler(token);
}

}  // namespace Keltra::AchievementsAndLeaderboards
