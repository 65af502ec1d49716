#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/tasks/Task.h"
#include "framework/storage/DebouncedSave.h"

namespace Keltra::AchievementsAndLeaderboards {

// The file-backed record under Achievements and Leaderboards: named values, each unconfirmed (changed here)
// or confirmed (the service holds it), in first-stored order. The file loads on a worker while the game may
// already store values; the load merges with them (the higher value wins, an equal one is confirmed when
// either side is), and nothing is saved before it finished, so a partial set never replaces the file.
// Updates and confirmations come from the main thread; loads and saves run on workers; the entries are shared
// under the store's lock.
class ConfirmedValueStore {
public:
    struct Entry {
        std::string name;
        double value = 0;
        bool confirmed = false;
    };
    struct Options {
        std::string logName;
        std::string folder;
        std::string file;
        // The leaderboards file reads an unreadable flag as unconfirmed instead of skipping the line.
        bool unreadableFlagIsUnconfirmed = false;
    };
    static constexpr int kSaveDelayMs = 100;

    explicit ConfirmedValueStore(Options options);

    // Starts the load (once until Reset) and joins the pause-and-quit flush.
    void StartLoad();
    bool loaded() const;
    // Stores the value unconfirmed (creating the entry) and requests a save.
    void Store(const std::string& name, double value);
    // The service confirmed `value`: the entry becomes confirmed with it unless the stored value is higher
    // (after `comparable`, the form in which the service holds it), in which case it stays as it is.
    // True when the entry took the confirmation.
    bool Confirm(const std::string& name, double value, const std::function<double(double)>& comparable);
    bool Find(const std::string& name, Entry& out) const;
    std::vector<Entry> Entries() const;
    void RequestSave();
    // Runs `resend` on the main thread `seconds` of real time from now, or once the load finished after that.
    void ScheduleResend(float seconds, std::function<void()> resend);

    // Tests: waits for the load and any save; the hook runs on the loading worker before it merges.
    void WaitIdle();
    std::function<void()> beforeMergeHook;
    void Flush();
    void ResetForTesting();

private:
    void Load();
    std::function<void()> CollectSave();
    Entry* FindLocked(const std::string& name);

    Options options_;
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    bool loadStarted_ = false;
    bool loaded_ = false;
    bool savePending_ = false;
    int flushToken_ = 0;
    Engine::Task<> loadTask_;
    Storage::DebouncedSave saver_;
};

}  // namespace Keltra::AchievementsAndLeaderboards
