#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetInitOperation.h"
#include "engine/assets/AssetLoadOperation.h"
#include "engine/assets/AssetReference.h"
#include "engine/assets/ResourceLocator.h"

namespace Engine {

class AssetSystem;

// The addressable assets of the running runtime (main thread only). Start-up reads the catalogue
// (content/catalog.json by default) on a worker; then assets load by key:
//   Assets::LoadAssetAsync("Crate", [](const Asset& a) { if (auto t = a.As<Template>()) Instantiate(*t); });
// Callbacks run on the main thread in a later frame, with an empty asset when the load failed.
class Assets {
public:
    static std::string DefaultCatalogPath();

    static std::shared_ptr<AssetInitOperation> InitializeAsync(std::function<void(bool)> onDone = {});
    static std::shared_ptr<AssetInitOperation> InitializeAsync(const std::string& catalogPath,
                                                               std::function<void(bool)> onDone = {});
    static bool IsInitialized();
    // The catalogue's key table; null until initialised.
    static std::shared_ptr<const Engine::ResourceLocator> ResourceLocator();
    // True when the catalogue knows the key for that type ("" for any type).
    static bool Locate(const std::string& key, const std::string& type);

    static void LoadAssetAsync(const std::string& key, std::function<void(const Asset&)> callback);
    static void LoadAssetAsync(const AssetReference& reference, std::function<void(const Asset&)> callback);
    static std::shared_ptr<AssetLoadOperation> LoadAssetTask(const std::string& key);
    static bool Release(const std::string& key);
    static void UnloadUnusedAssets();

    static bool IsLoaded(const std::string& key);
    static int HoldCount(const std::string& key);

    // Test modes.
    static void SetLatency(int milliseconds);
    static void ScriptFailures(const std::string& key, int count = 1);
    static int ReadCount(const std::string& key);

    static AssetSystem& System();
};

}  // namespace Engine
