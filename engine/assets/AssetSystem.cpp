/*
 * Runs each load as a round trip: the main thread records who is waiting, a worker reads the file,
 * and the result comes back as a closure in the shared completion queue, which OnFrameStart
 * drains. A key moves from pending_ to loaded_ when its read succeeds, and requests made in
 * between join the waiting list. Requests made while the catalogue is still being read are parked
 * in deferred_ and replayed by FinishInit. Worker closures capture copies and the Shared block,
 * not the system itself, which reaches them only as the argument of the queued closure.
 */
#include "engine/assets/AssetSystem.h"

#include <exception>
#include <utility>

#include "engine/assets/AssetTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/Template.h"
#include "engine/tasks/CancellationSource.h"
#include "engine/tasks/ConcurrentQueue.h"
#include "engine/tasks/Tasks.h"

namespace Engine {

// What workers share with the system: the way back to the main thread, and the stop signal that cuts a
// test-mode latency short when the runtime goes away. Workers keep it alive past the system.
struct AssetSystem::Shared {
    struct Completion {
        int requestFrame;
        std::function<void(AssetSystem&)> apply;
    };
    ConcurrentQueue<Completion> completions;
    CancellationSource stop;
};

namespace {

// Nested templates resolve through the catalogue of the running runtime once it is up; before that (and
// with no runtime) they come from content/templates as always.
std::shared_ptr<Template> ResolveFromCurrentRuntime(const std::string& key) {
    Runtime* runtime = Runtime::Current();
    AssetSystem* system = runtime ? runtime->GetSystem<AssetSystem>() : nullptr;
    if (!system || !system->IsInitialized())
        return Template::LoadFile(ContentPath("templates/" + key + ".json"));
    return system->ResolveTemplate(key);
}

}  // namespace

AssetSystem::AssetSystem() : shared_(std::make_shared<Shared>()) {}

AssetSystem::~AssetSystem() {
    // Wakes workers waiting out a latency. Others may still enqueue into their own reference to
    // Shared, but those completions are no longer applied.
    shared_->stop.Cancel();
    // Templates read for this runtime's catalogue must not leak into the next runtime's.
    if (initialized_) Templates::ClearCache();
}

// Queues an answer that needs no worker, so that it arrives in a later frame just like one that
// does.
void AssetSystem::Post(std::function<void(AssetSystem&)> apply) {
    shared_->completions.Enqueue({Time::frameCount(), std::move(apply)});
}

void AssetSystem::OnFrameStart() {
    // Only what is queued now, and nothing asked for in this very frame: a callback that loads again is
    // answered next frame, never inside this loop.
    const int frame = Time::frameCount();
    // Counted once, because entries put back below join the same queue; looping until it is empty
    // would spin on them within this frame.
    const std::size_t count = shared_->completions.Count();
    for (std::size_t i = 0; i < count; ++i) {
        Shared::Completion c;
        if (!shared_->completions.TryDequeue(c)) break;
        // A request stamped 12 is put back while the frame is 12 and applied from frame 13 on.
        if (c.requestFrame >= frame) {
            shared_->completions.Enqueue(std::move(c));
            continue;
        }
        c.apply(*this);
    }
}

std::shared_ptr<AssetInitOperation> AssetSystem::InitializeAsync(const std::string& catalogPath,
                                                                 std::function<void(bool)> onDone) {
    if (onDone) {
        // Once initialised, initCallbacks_ has already been run and would not be run again, so a
        // late callback goes through the queue.
        if (initialized_)
            Post([done = std::move(onDone)](AssetSystem& s) { done(s.initOp_->succeeded()); });
        else
            initCallbacks_.push_back(std::move(onDone));
    }
    // Later calls end here whatever path they pass: the first catalogue stays in use.
    if (initOp_) return initOp_;
    initOp_ = std::make_shared<AssetInitOperation>();
    const int frame = Time::frameCount();
    Tasks::Run([shared = shared_, catalogPath, frame] {
        std::string error;
        std::vector<std::string> notes;
        // The game's own catalogue also names what the build generated (the city's templates).
        std::vector<std::string> overlays;
        if (catalogPath == ContentPath("catalog.json")) overlays.push_back(GeneratedContentPath(""));
        std::shared_ptr<ResourceLocator> locator =
            ResourceLocator::FromCatalogFile(catalogPath, error, notes, overlays);
        shared->completions.Enqueue(
            {frame, [locator, error, notes](AssetSystem& s) { s.FinishInit(locator, error, notes); }});
    });
    return initOp_;
}

void AssetSystem::FinishInit(std::shared_ptr<ResourceLocator> locator, const std::string& error,
                             const std::vector<std::string>& notes) {
    for (const std::string& note : notes) EngineLog::Warning("Assets: " + note);
    if (!locator) EngineLog::Error("Assets: " + error);
    // A failed read still leaves the system initialised, with an empty table, so later loads fail
    // as unknown keys instead of waiting.
    locator_ = locator ? std::move(locator) : std::make_shared<ResourceLocator>();
    initialized_ = true;
    Templates::SetResolver(&ResolveFromCurrentRuntime);
    initOp_->Complete(error.empty());
    // The locator, the flag and the operation are set by now because these callbacks may load
    // assets at once, and the replayed requests must pass the initialized_ check.
    for (auto& done : std::exchange(initCallbacks_, {})) done(initOp_->succeeded());
    for (Deferred& d : std::exchange(deferred_, {})) LoadAssetAsync(d.key, std::move(d.callback));
}

bool AssetSystem::Locate(const std::string& key, const std::string& type, ResourceLocation* out) const {
    return locator_ && locator_->Locate(key, type, out);
}

void AssetSystem::LoadAssetAsync(const std::string& key, LoadCallback callback) {
    if (!initialized_) {
        // Only a running start-up replays deferred requests; without one the request is answered
        // with an empty asset.
        if (initOp_) {
            deferred_.push_back({key, std::move(callback)});
            return;
        }
        EngineLog::Error("Asset '" + key + "' asked for before the asset catalogue was initialised");
        Post([callback = std::move(callback)](AssetSystem&) {
            if (callback) callback(Asset{});
        });
        return;
    }
    if (auto it = loaded_.find(key); it != loaded_.end()) {
        // The hold is taken now, not at delivery: if holds goes from 1 to 2 here and the other
        // holder releases before the callback runs, the entry survives with 1.
        ++it->second.holds;
        Post([key, asset = it->second.asset, callback = std::move(callback)](AssetSystem&) {
            Deliver(key, {callback}, asset);
        });
        return;
    }
    if (auto it = pending_.find(key); it != pending_.end()) {
        // An empty callback is added too, since FinishRead counts one hold for each list entry.
        it->second.callbacks.push_back(std::move(callback));
        return;
    }
    ResourceLocation location;
    if (!Locate(key, "", &location)) {
        EngineLog::Error("Asset '" + key + "' is not in the asset catalogue");
        Post([key, callback = std::move(callback)](AssetSystem&) { Deliver(key, {callback}, Asset{}); });
        return;
    }
    // The entry must exist before the result arrives, because FinishRead discards results for keys
    // that are not pending.
    pending_[key].callbacks.push_back(std::move(callback));
    StartRead(key, location);
}

void AssetSystem::StartRead(const std::string& key, const ResourceLocation& location) {
    ++reads_[key];
    bool fail = false;
    // The decision is made here on the main thread, so workers never touch the map. A count of 2
    // fails this read and the next: it drops to 1, then to 0, and the entry is erased.
    if (auto it = scriptedFailures_.find(key); it != scriptedFailures_.end()) {
        fail = true;
        if (--it->second <= 0) scriptedFailures_.erase(it);
    }
    AssetTypes::Parser parser = AssetTypes::Find(location.type);
    Tasks::Run(
        [shared = shared_, key, location, parser, fail, latency = latencyMs_, frame = Time::frameCount()] {
            // A delay cut short means the runtime is going away, so no completion is queued.
            if (latency > 0 && !Tasks::Delay(latency, shared->stop.Token())) return;
            Asset asset;
            std::string error;
            if (fail) {
                error = "scripted failure";
            } else if (!parser) {
                error = "no loader for asset type '" + location.type + "'";
            } else {
                try {
                    // An exception caught here becomes the failure text, so that a completion is
                    // still queued and the key can leave pending_.
                    asset = parser(location.path, key, error);
                } catch (const std::exception& e) {
                    asset = {};
                    error = e.what();
                }
                if (!asset && error.empty()) error = "the loader returned nothing";
            }
            // The frame is the one in which the read was started, not the one in which the worker
            // finished.
            shared->completions.Enqueue(
                {frame, [key, asset, error](AssetSystem& s) { s.FinishRead(key, asset, error); }});
        });
}

void AssetSystem::FinishRead(const std::string& key, Asset asset, const std::string& error) {
    auto it = pending_.find(key);
    if (it == pending_.end()) return;
    // The list is taken out and the entry erased before delivery, so a callback that asks for the
    // same key again finds it in loaded_ or, after a failure, starts a new read.
    std::vector<LoadCallback> callbacks = std::move(it->second.callbacks);
    pending_.erase(it);
    if (!asset) {
        EngineLog::Error("Asset '" + key + "' could not be loaded: " + error);
    } else {
        Loaded& entry = loaded_[key];
        entry.asset = asset;
        // Three requests that shared this read leave three holds, each needing its own Release.
        entry.holds += static_cast<int>(callbacks.size());
    }
    Deliver(key, callbacks, asset);
}

void AssetSystem::Deliver(const std::string& key, const std::vector<LoadCallback>& callbacks,
                          const Asset& asset) {
    // One failing callback must not keep the asset from the others waiting for it.
    for (const LoadCallback& callback : callbacks) {
        if (!callback) continue;
        try {
            callback(asset);
        } catch (const std::exception& e) {
            EngineLog::Error("A load callback of asset '" + key + "' threw: " + e.what());
        } catch (...) {
            EngineLog::Error("A load callback of asset '" + key + "' threw");
        }
    }
}

std::shared_ptr<AssetLoadOperation> AssetSystem::LoadAssetTask(const std::string& key) {
    auto op = std::make_shared<AssetLoadOperation>(key);
    // The operation is completed by an ordinary callback, so an awaited load takes one hold as
    // well.
    LoadAssetAsync(key, [op](const Asset& asset) { op->Complete(asset); });
    return op;
}

bool AssetSystem::Release(const std::string& key) {
    auto it = loaded_.find(key);
    if (it == loaded_.end()) {
        EngineLog::Warning("Release of asset '" + key + "', which is not held");
        return false;
    }
    // Erasing drops only the system's reference; copies of the asset handed out earlier keep the
    // object alive.
    if (--it->second.holds <= 0) loaded_.erase(it);
    return true;
}

void AssetSystem::UnloadUnusedAssets() {
    Templates::ClearCache();
}

int AssetSystem::HoldCount(const std::string& key) const {
    auto it = loaded_.find(key);
    return it == loaded_.end() ? 0 : it->second.holds;
}

// A positive count replaces what was left of an earlier one; zero or less cancels the scripted
// failures.
void AssetSystem::ScriptFailures(const std::string& key, int count) {
    if (count > 0)
        scriptedFailures_[key] = count;
    else
        scriptedFailures_.erase(key);
}

// Counts what StartRead began; the direct reads of ResolveTemplate are not included.
int AssetSystem::ReadCount(const std::string& key) const {
    auto it = reads_.find(key);
    return it == reads_.end() ? 0 : it->second;
}

// Takes no hold and adds nothing to loaded_, so a template read here lives as long as the pointers
// to it.
std::shared_ptr<Template> AssetSystem::ResolveTemplate(const std::string& key) {
    if (auto it = loaded_.find(key); it != loaded_.end())
        if (auto t = it->second.asset.As<Template>()) return t;
    ResourceLocation location;
    if (!Locate(key, AssetTypes::GameObject, &location)) {
        EngineLog::Error("Template '" + key + "' is not in the asset catalogue");
        return nullptr;
    }
    // This text is reported as it stands when no parser is found.
    std::string error = "no loader for object templates";
    Asset asset;
    if (AssetTypes::Parser parser = AssetTypes::Find(AssetTypes::GameObject))
        asset = parser(location.path, key, error);
    if (!asset) EngineLog::Error("Template '" + key + "' could not be loaded: " + error);
    return asset.As<Template>();
}

}  // namespace Engine
