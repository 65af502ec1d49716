#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/core/Routine.h"
#include "framework/assetloading/AssetLoadTask.h"
#include "framework/assetloading/LoadedAsset.h"

class ObjectDictionary;

namespace Keltra::AssetLoading {

// Reference-counted loading of addressable assets (object templates above all) by key.
//
//     if (!AssetManager::IsAssetLoaded(key)) AssetManager::LoadAsset(key, [key](bool ok) { ... });
//     Engine::Asset asset; AssetManager::GetAsset(key, asset);   // takes one reference
//     ...
//     AssetManager::AssetUnloaded(key);                          // gives it back; the last one releases
//
// A key being loaded is never loaded twice: later callers join the load in flight. Every callback runs on
// the main thread through the main-thread queue. A load that fails (unknown key, unreadable file, no object,
// time-out) tells every waiter false, keeps nothing and leaves the key free to be loaded again.
// LoadAsset and AssetUnloaded belong to the main thread; the queries may be asked from any thread.
class AssetManager {
public:
    using LoadCallback = std::function<void(bool success)>;
    using LoadCallbackWithKey = std::function<void(const std::string& key, bool success)>;

    // A waiting load looks for its key every 2 ms and gives up once its polls add up past 20 s. The count
    // is of polls, so a slow frame rate stretches the wait in real time.
    static constexpr int PollIntervalMs = 2;
    static constexpr int TimeoutMs = 20000;

    // Start-up hook (order 0): reads the addressable catalogue; its locator answers AssetExists once ready.
    static void Init();

    // True when the catalogue knows the key for the type (Engine::AssetTypes::GameObject for templates;
    // "" for any type). False until the catalogue has been read.
    static bool AssetExists(const std::string& assetKey, const std::string& type);
    static bool IsAssetLoaded(const std::string& assetKey);
    // When loaded: the object, one more reference, true. Otherwise an empty asset and false.
    static bool GetAsset(const std::string& assetKey, Engine::Asset& out);
    template <class T>
    static bool GetAsset(const std::string& assetKey, std::shared_ptr<T>& out) {
        Engine::Asset asset;
        const bool loaded = GetAsset(assetKey, asset);
        out = asset.As<T>();
        return loaded;
    }

    static void LoadAsset(const std::string& assetKey, LoadCallback callback);
    static void LoadAsset(const std::string& assetKey, LoadCallbackWithKey callback);
    // The same load, awaitable from a routine; completes with the success flag.
    static std::shared_ptr<AssetLoadTask> LoadAssetTask(const std::string& assetKey);

    // Gives one reference back; at 0 the asset is released to the asset system. A key nobody took is
    // left alone (with a warning).
    static void AssetUnloaded(const std::string& assetKey);
    static void UnloadUnusedAssets();

    static std::uint32_t ReferenceCount(const std::string& assetKey);
    // Forgets every key, reference and waiter (tests start each case from nothing).
    static void ResetForTesting();

private:
    friend class ::ObjectDictionary;
    struct Attempt;
    struct State;
    static State& S();

    // The object of a loaded key without taking a reference.
    static Engine::Asset PeekAsset(const std::string& assetKey);

    static Engine::Routine LoadTask(std::string key, std::shared_ptr<AssetLoadTask> task);
    static void StartEngineLoad(const std::string& key, const std::shared_ptr<Attempt>& attempt);
    static void OnEngineLoaded(const std::string& key, const std::shared_ptr<Attempt>& attempt,
                               const Engine::Asset& asset);
    static void ReportLoaded(const std::string& key);
    static void ReportLoaded(const std::string& key, const Engine::Asset& object,
                             const std::shared_ptr<Attempt>& attempt);
    static void LoadFailed(const std::string& key, const std::shared_ptr<Attempt>& attempt);
    static void CallBack(const std::string& key, bool success);
};

}  // namespace Keltra::AssetLoading
