#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetInitOperation.h"
#include "engine/assets/AssetLoadOperation.h"
#include "engine/assets/ResourceLocator.h"
#include "engine/core/Runtime.h"

namespace Engine {

class Template;

// The addressable asset service of one runtime: the catalogue, the loaded assets with their hold counts and
// the loads in flight. Everything here runs on the main thread; files are read and parsed on workers, whose
// results come back through a queue drained at the start of the next frame, so every callback runs on the
// main thread in a frame after the request. Reach it through Assets.
class AssetSystem : public EngineSystem {
public:
    using LoadCallback = std::function<void(const Asset&)>;

    AssetSystem();
    ~AssetSystem() override;
    AssetSystem(const AssetSystem&) = delete;
    AssetSystem& operator=(const AssetSystem&) = delete;

    void OnFrameStart() override;
    int SystemOrder() const override { return -100; }

    // Reads the catalogue on a worker. Once per runtime: later calls return the first operation (onDone
    // still runs, when that one completes). Loads asked for before it completes wait for it.
    std::shared_ptr<AssetInitOperation> InitializeAsync(const std::string& catalogPath,
                                                        std::function<void(bool)> onDone = {});
    bool IsInitialized() const { return initialized_; }
    // Null until the catalogue has been read.
    std::shared_ptr<const ResourceLocator> locator() const { return locator_; }
    bool Locate(const std::string& key, const std::string& type, ResourceLocation* out = nullptr) const;

    // Each load that delivers an asset holds it once; give every hold back with Release. Two loads of one
    // key in flight share one read. A key the catalogue lacks, or a file that fails to read, delivers an
    // empty asset and a log line, holds nothing, and can be asked for again.
    void LoadAssetAsync(const std::string& key, LoadCallback callback);
    std::shared_ptr<AssetLoadOperation> LoadAssetTask(const std::string& key);
    // Gives one hold back; the last one drops the asset. False (and a warning) for a key not held.
    bool Release(const std::string& key);
    // Frees what nothing holds any more: the templates read on the spot for nested "template" entries.
    void UnloadUnusedAssets();

    bool IsLoaded(const std::string& key) const { return loaded_.count(key) != 0; }
    int HoldCount(const std::string& key) const;
    bool IsLoading(const std::string& key) const { return pending_.count(key) != 0; }

    // Test modes: every read waits this long (real time) first; the next count reads of key fail.
    void SetLatency(int milliseconds) { latencyMs_ = milliseconds; }
    void ScriptFailures(const std::string& key, int count);
    // Reads started for a key (test and diagnostics counter).
    int ReadCount(const std::string& key) const;

    // Synchronous lookup of an object template for nested "template" entries and Templates::Get: a loaded
    // one when held, else read from the catalogue's file at once.
    std::shared_ptr<Template> ResolveTemplate(const std::string& key);

private:
    struct Shared;
    struct Pending {
        std::vector<LoadCallback> callbacks;
    };
    struct Loaded {
        Asset asset;
        int holds = 0;
    };
    struct Deferred {
        std::string key;
        LoadCallback callback;
    };

    void Post(std::function<void(AssetSystem&)> apply);
    void StartRead(const std::string& key, const ResourceLocation& location);
    void FinishInit(std::shared_ptr<ResourceLocator> locator, const std::string& error,
                    const std::vector<std::string>& notes);
    void FinishRead(const std::string& key, Asset asset, const std::string& error);
    static void Deliver(const std::string& key, const std::vector<LoadCallback>& callbacks,
                        const Asset& asset);

    std::shared_ptr<Shared> shared_;
    std::shared_ptr<AssetInitOperation> initOp_;
    std::vector<std::function<void(bool)>> initCallbacks_;
    bool initialized_ = false;
    std::shared_ptr<const ResourceLocator> locator_;
    std::unordered_map<std::string, Loaded> loaded_;
    std::unordered_map<std::string, Pending> pending_;
    std::vector<Deferred> deferred_;
    std::unordered_map<std::string, int> scriptedFailures_;
    std::unordered_map<std::string, int> reads_;
    int latencyMs_ = 0;
};

}  // namespace Engine
