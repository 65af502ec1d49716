/*
 * Forwards static calls to the asset system of the current runtime and keeps no state of its own.
 * The system is looked up again on every forwarded call, so requests follow a change of runtime.
 */
#include "engine/assets/Assets.h"

#include <stdexcept>

#include "engine/assets/AssetSystem.h"
#include "engine/core/World.h"
#include "engine/data/Template.h"

namespace Engine {

AssetSystem& Assets::System() {
    Runtime* runtime = Runtime::Current();
    // Plain queries such as IsLoaded need a running runtime as well, since they come through here.
    if (!runtime) throw std::logic_error("no engine runtime is running");
    World::Current();  // the main-thread check of development builds
    // The first call adds the system; until InitializeAsync has finished, it reports itself as not
    // initialised.
    return runtime->GetOrAddSystem<AssetSystem>();
}

std::string Assets::DefaultCatalogPath() {
    // AssetSystem compares the path it is given with this same expression to decide whether to
    // include generated content, so the two must stay equal.
    return ContentPath("catalog.json");
}

std::shared_ptr<AssetInitOperation> Assets::InitializeAsync(std::function<void(bool)> onDone) {
    return System().InitializeAsync(DefaultCatalogPath(), std::move(onDone));
}

std::shared_ptr<AssetInitOperation> Assets::InitializeAsync(const std::string& catalogPath,
                                                            std::function<void(bool)> onDone) {
    return System().InitializeAsync(catalogPath, std::move(onDone));
}

bool Assets::IsInitialized() {
    return System().IsInitialized();
}

std::shared_ptr<const Engine::ResourceLocator> Assets::ResourceLocator() {
    return System().locator();
}

bool Assets::Locate(const std::string& key, const std::string& type) {
    return System().Locate(key, type);
}

void Assets::LoadAssetAsync(const std::string& key, std::function<void(const Asset&)> callback) {
    System().LoadAssetAsync(key, std::move(callback));
}

void Assets::LoadAssetAsync(const AssetReference& reference, std::function<void(const Asset&)> callback) {
    // The reference is not checked first: an empty key is looked up like any other.
    System().LoadAssetAsync(reference.RuntimeKey(), std::move(callback));
}

std::shared_ptr<AssetLoadOperation> Assets::LoadAssetTask(const std::string& key) {
    return System().LoadAssetTask(key);
}

bool Assets::Release(const std::string& key) {
    return System().Release(key);
}

void Assets::UnloadUnusedAssets() {
    System().UnloadUnusedAssets();
}

bool Assets::IsLoaded(const std::string& key) {
    return System().IsLoaded(key);
}

int Assets::HoldCount(const std::string& key) {
    return System().HoldCount(key);
}

void Assets::SetLatency(int milliseconds) {
    System().SetLatency(milliseconds);
}

void Assets::ScriptFailures(const std::string& key, int count) {
    System().ScriptFailures(key, count);
}

int Assets::ReadCount(const std::string& key) {
    return System().ReadCount(key);
}

}  // namespace Engine
