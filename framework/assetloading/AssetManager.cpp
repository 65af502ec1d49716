/*
 * Loads assets by key, shares one engine load among its waiters and counts the references users
 * take. A request stores its callback and starts a routine; the first routine for a key registers
 * an attempt and queues the engine load, later ones join that attempt, and each polls until the
 * key is loaded, the attempt has failed or time runs out. The engine's result moves the key from
 * the in-flight map to the loaded map, and callbacks are then delivered through the main-thread
 * queue. The state's mutex is not recursive, so it is released before calling anything that locks
 * it again.
 */
#include "framework/assetloading/AssetManager.h"

#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/StaticResets.h"
#include "framework/logs/Log.h"
#include "framework/mainthreads/MainThreadQueue.h"

namespace Keltra::AssetLoading {

using MainThreads::MainThreadQueue;

// One engine load of a key. Waiters of that load share it; once it has failed (or timed out) a late
// result of it is given back instead of being kept, so a retry is never disturbed by an old attempt.
struct AssetManager::Attempt {
    // Set once and never cleared; a retry gets a new Attempt. The routines polling this attempt
    // stop when they see it.
    bool failed = false;
};

// Shared by the main thread and any thread that asks; guarded by its lock.
struct AssetManager::State {
    std::mutex mutex;
    // Null until the catalogue has been read, which makes AssetExists answer false.
    std::shared_ptr<const Engine::ResourceLocator> resourceLocator;
    // An entry starts with 0 references and stays until a taken reference is given back and the
    // count returns to 0.
    std::unordered_map<std::string, LoadedAsset> loadedAssets;
    // Holds a key only while its load is in flight; finding it here is what makes a caller join.
    std::unordered_map<std::string, std::shared_ptr<Attempt>> currentlyLoadedAssets;
    std::unordered_map<std::string, std::vector<LoadCallback>> loadCallbacks;
    std::unordered_map<std::string, std::vector<LoadCallbackWithKey>> loadCallbacksWithObject;
};

AssetManager::State& AssetManager::S() {
    static State state;
    return state;
}

namespace {
const Logs::Log log("AssetManager");
}  // namespace

void AssetManager::Init() {
    Engine::Assets::InitializeAsync([](bool) {
        State& s = S();
        std::lock_guard lock(s.mutex);
        s.resourceLocator = Engine::Assets::ResourceLocator();
    });
}

bool AssetManager::AssetExists(const std::string& assetKey, const std::string& type) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.resourceLocator && s.resourceLocator->Locate(assetKey, type);
}

bool AssetManager::IsAssetLoaded(const std::string& assetKey) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.loadedAssets.count(assetKey) != 0;
}

bool AssetManager::GetAsset(const std::string& assetKey, Engine::Asset& out) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.loadedAssets.find(assetKey);
    if (it == s.loadedAssets.end()) {
        out = {};
        return false;
    }
    out = it->second.loadedObject;
    // Counted under the same lock as the lookup, so the asset cannot be released between finding
    // it and taking it.
    ++it->second.referenceCount;
    return true;
}

Engine::Asset AssetManager::PeekAsset(const std::string& assetKey) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.loadedAssets.find(assetKey);
    return it == s.loadedAssets.end() ? Engine::Asset{} : it->second.loadedObject;
}

std::uint32_t AssetManager::ReferenceCount(const std::string& assetKey) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.loadedAssets.find(assetKey);
    return it == s.loadedAssets.end() ? 0 : it->second.referenceCount;
}

void AssetManager::LoadAsset(const std::string& assetKey, LoadCallback callback) {
    {
        State& s = S();
        std::lock_guard lock(s.mutex);
        // The callback is stored before the routine starts, because a key that is already loaded
        // is reported straight away and the report only reaches callbacks stored by then. The lock
        // ends with this block, as the routine takes it itself.
        auto& list = s.loadCallbacks[assetKey];
        if (list.empty()) list.reserve(1);
        list.push_back(std::move(callback));
    }
    LoadAssetTask(assetKey);
}

void AssetManager::LoadAsset(const std::string& assetKey, LoadCallbackWithKey callback) {
    {
        State& s = S();
        std::lock_guard lock(s.mutex);
        s.loadCallbacksWithObject[assetKey].push_back(std::move(callback));
    }
    LoadAssetTask(assetKey);
}

std::shared_ptr<AssetLoadTask> AssetManager::LoadAssetTask(const std::string& assetKey) {
    auto task = std::make_shared<AssetLoadTask>(assetKey);
    MainThreadQueue* host = MainThreadQueue::Instance();
    host->StartRoutine(LoadTask(assetKey, task));
    return task;
}

// The key and task are taken by value because the coroutine outlives the call; a reference to the
// caller's string could dangle after the first co_await.
Engine::Routine AssetManager::LoadTask(std::string key, std::shared_ptr<AssetLoadTask> task) {
    std::shared_ptr<Attempt> attempt;
    try {
        if (IsAssetLoaded(key)) {
            ReportLoaded(key);
            task->Complete(true);
            co_return;
        }
        bool joined = false;
        {
            State& s = S();
            std::lock_guard lock(s.mutex);
            // Lookup and registration share one lock, so of several callers finding the key absent
            // from both maps only one starts the engine load.
            auto it = s.currentlyLoadedAssets.find(key);
            joined = it != s.currentlyLoadedAssets.end();
            if (joined) {
                attempt = it->second;
            } else {
                attempt = std::make_shared<Attempt>();
                s.currentlyLoadedAssets.emplace(key, attempt);
            }
        }
        if (!joined) MainThreadQueue::Enqueue([key, attempt] { StartEngineLoad(key, attempt); });

        int elapsedMs = 0;
        while (true) {
            // Checked before failure and time-out, so an asset that arrived during the last wait
            // still counts as success, even if another attempt brought it.
            if (IsAssetLoaded(key)) {
                // A joiner reports again, for callbacks queued after the first report went out.
                if (joined) ReportLoaded(key);
                task->Complete(true);
                co_return;
            }
            // LoadFailed has already queued the callbacks, so only the task is completed here. The
            // first routine to time out fails the attempt for its joiners too, even if they have
            // waited less than the limit.
            if (attempt->failed) {
                task->Complete(false);
                co_return;
            }
            // The test is strictly greater: with 2 ms steps, 10000 waits give 20000 and go on, and
            // the next one gives 20002 and times out.
            if (elapsedMs > TimeoutMs) {
                log.Warning("loading '" + key + "' timed out", "LoadAsset");
                break;
            }
            // Dividing by 1000.0 keeps the fraction, 0.002 s; integer division would give 0.
            co_await Engine::WaitForSecondsRealtime(PollIntervalMs / 1000.0);
            elapsedMs += PollIntervalMs;
        }
    } catch (const std::exception& e) {
        log.Exception(e, "LoadAsset");
    }
    // Reached by the time-out and by a caught exception. The attempt is still null if the
    // exception came before one was found or made, which LoadFailed accepts.
    LoadFailed(key, attempt);
    task->Complete(false);
}

void AssetManager::StartEngineLoad(const std::string& key, const std::shared_ptr<Attempt>& attempt) {
    // The start waits in the queue, so the attempt may have timed out before its turn; then the
    // engine is not asked at all.
    if (attempt->failed) return;
    Engine::Assets::LoadAssetAsync(
        key, [key, attempt](const Engine::Asset& asset) { OnEngineLoaded(key, attempt, asset); });
}

void AssetManager::OnEngineLoaded(const std::string& key, const std::shared_ptr<Attempt>& attempt,
                                  const Engine::Asset& asset) {
    if (attempt->failed) {
        // The engine load still holds the asset though nobody waits for this attempt, so that hold
        // is given back.
        if (asset) Engine::Assets::Release(key);
        return;
    }
    // Without an object there is nothing to hand out: that is a failed load, not a loaded key.
    if (!asset) {
        LoadFailed(key, attempt);
        return;
    }
    ReportLoaded(key, asset, attempt);
}

// Only delivers stored callbacks; the loaded entry and its count stay as they are.
void AssetManager::ReportLoaded(const std::string& key) {
    CallBack(key, true);
}

void AssetManager::ReportLoaded(const std::string& key, const Engine::Asset& object,
                                const std::shared_ptr<Attempt>& attempt) {
    bool redundant = false;
    {
        State& s = S();
        std::lock_guard lock(s.mutex);
        // Only this attempt's own entry is removed, never that of a newer one. Both maps change
        // under one lock, so nobody holding it sees the key as neither in flight nor loaded in
        // between.
        if (auto it = s.currentlyLoadedAssets.find(key);
            it != s.currentlyLoadedAssets.end() && it->second == attempt)
            s.currentlyLoadedAssets.erase(it);
        redundant = !s.loadedAssets.try_emplace(key, LoadedAsset{object, 0}).second;
    }
    // Each engine load holds the asset once; a second copy of a key already kept is given straight back.
    if (redundant) Engine::Assets::Release(key);
    CallBack(key, true);
}

void AssetManager::LoadFailed(const std::string& key, const std::shared_ptr<Attempt>& attempt) {
    if (attempt) {
        attempt->failed = true;
        State& s = S();
        std::lock_guard lock(s.mutex);
        // A retry may have registered a newer attempt under the same key; comparing the pointers
        // leaves that one in flight.
        if (auto it = s.currentlyLoadedAssets.find(key);
            it != s.currentlyLoadedAssets.end() && it->second == attempt)
            s.currentlyLoadedAssets.erase(it);
    }
    CallBack(key, false);
}

// Takes the stored callbacks out under the lock and runs them after releasing it, so a callback
// may call back into the manager without deadlock. Since the lists are emptied first, a second
// report of the same key does not run a callback twice, and callbacks added meanwhile wait for the
// next report.
void AssetManager::CallBack(const std::string& key, bool success) {
    MainThreadQueue::Enqueue([key, success] {
        std::vector<LoadCallback> plain;
        std::vector<LoadCallbackWithKey> withKey;
        {
            State& s = S();
            std::lock_guard lock(s.mutex);
            if (auto it = s.loadCallbacks.find(key); it != s.loadCallbacks.end()) {
                plain = std::move(it->second);
                s.loadCallbacks.erase(it);
            }
            if (auto it = s.loadCallbacksWithObject.find(key); it != s.loadCallbacksWithObject.end()) {
                withKey = std::move(it->second);
                s.loadCallbacksWithObject.erase(it);
            }
        }
        // Every waiter hears the outcome, whatever an earlier one's callback does.
        for (const LoadCallback& callback : plain) {
            try {
                if (callback) callback(success);
            } catch (const std::exception& e) {
                log.Exception(e, "LoadAsset callback");
            }
        }
        for (const LoadCallbackWithKey& callback : withKey) {
            try {
                if (callback) callback(key, success);
            } catch (const std::exception& e) {
                log.Exception(e, "LoadAsset callback");
            }
        }
    });
}

void AssetManager::AssetUnloaded(const std::string& assetKey) {
    {
        State& s = S();
        std::lock_guard lock(s.mutex);
        auto it = s.loadedAssets.find(assetKey);
        // A key that is not loaded is ignored silently; the warning below is for one that is
        // loaded but has no reference out.
        if (it == s.loadedAssets.end()) return;
        // Tested before the decrement, since the unsigned count would wrap around from 0 to its
        // maximum.
        if (it->second.referenceCount == 0) {
            log.Warning("'" + assetKey + "' given back more often than it was taken", "AssetUnloaded");
            return;
        }
        // After two GetAsset calls the count is 2: the first return leaves 1 and stops here, the
        // second reaches 0, drops the entry and releases the engine's hold.
        if (--it->second.referenceCount > 0) return;
        s.loadedAssets.erase(it);
    }
    Engine::Assets::Release(assetKey);
}

void AssetManager::UnloadUnusedAssets() {
    Engine::Assets::UnloadUnusedAssets();
}

// Drops the entries without calling the engine's Release for them.
void AssetManager::ResetForTesting() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.resourceLocator.reset();
    s.loadedAssets.clear();
    s.currentlyLoadedAssets.clear();
    s.loadCallbacks.clear();
    s.loadCallbacksWithObject.clear();
}
TOLVARAN_STATIC_RESET(&AssetManager::ResetForTesting);

}  // namespace Keltra::AssetLoading
