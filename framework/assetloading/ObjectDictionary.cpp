/*
 * Maps short names to asset references and loads the templates behind them through AssetManager. A
 * name is resolved to its runtime key; a loaded template is handed over at once, otherwise a load
 * is started and its callback writes an ObjectTracker carrying the name into the template before
 * passing it on. When a tracker is destroyed, that name leads back to the key and one reference is
 * returned. The names are static and outlive the component, which only supplies its scene's list.
 */
#include "framework/assetloading/ObjectDictionary.h"

#include <utility>

#include "engine/assets/AssetTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/StaticResets.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Template.h"
#include "framework/assetloading/AssetManager.h"
#include "framework/assetloading/ObjectTracker.h"

TOLVARAN_COMPONENT(ObjectDictionary, "ObjectDictionary");

using Keltra::AssetLoading::AssetManager;

namespace {

Engine::Handle<ObjectDictionary> theInstance;
// 0 means not yet subscribed; it keeps later loads from subscribing again, which would return
// several references for one destroyed tracker.
int trackerSubscription = 0;

}  // namespace

ObjectDictionary* ObjectDictionary::instance() {
    return theInstance.Get();
}

std::unordered_map<std::string, Engine::AssetReference>& ObjectDictionary::objectDictionary() {
    static std::unordered_map<std::string, Engine::AssetReference> names;
    return names;
}

void ObjectDictionary::Awake() {
    // A second live dictionary returns before the loop, so its own names are not added.
    if (theInstance && theInstance.Get() != this) {
        Engine::Object::Destroy(gameObject());
        return;
    }
    theInstance.Reset(this);
    // A dictionary of a later scene adds its names to those kept from before; a name already there stays.
    for (const ObjectDictionaryEntry& entry : preDefinedObjects) AddObject(entry.name, entry.prefabAsset);
}

void ObjectDictionary::OnDestroy() {
    // A rejected duplicate is destroyed too, and must not clear the handle to the real instance.
    if (theInstance.Get() == this) theInstance.Reset();
}

bool ObjectDictionary::HasObject(const std::string& name) {
    return objectDictionary().count(name) != 0;
}

bool ObjectDictionary::AddObject(const std::string& name, const Engine::AssetReference& reference) {
    return objectDictionary().try_emplace(name, reference).second;
}

bool ObjectDictionary::LoadGetObject(const std::string& name, ReturnCallback returnCallback) {
    auto it = objectDictionary().find(name);
    if (it == objectDictionary().end()) return false;
    const std::string key = it->second.RuntimeKey();
    // Also false while the catalogue has not been read, so a call made too early fails without
    // running the callback.
    if (!AssetManager::AssetExists(key, Engine::AssetTypes::GameObject)) return false;

    if (AssetManager::IsAssetLoaded(key)) {
        Engine::Asset asset;
        AssetManager::GetAsset(key, asset);
        if (returnCallback) returnCallback(asset.As<Engine::Template>());
        return true;
    }
    // Name and key are captured by value because the callback runs after this call has returned.
    AssetManager::LoadAsset(key, [name, key, returnCallback](bool success) {
        // Peeking adds no reference, unlike the GetAsset call in the branch above.
        std::shared_ptr<Engine::Template> tpl =
            success ? AssetManager::PeekAsset(key).As<Engine::Template>() : nullptr;
        if (tpl) {
            EnsureTracker(*tpl, name);
            if (trackerSubscription == 0)
                trackerSubscription = ObjectTracker::AddDestoryed(&OnTrackerDestroyed);
        }
        if (returnCallback) returnCallback(tpl);
    });
    return true;
}

// The loaded template itself gains the tracker, so every later copy of it, by name or by key, carries it.
void ObjectDictionary::EnsureTracker(Engine::Template& tpl, const std::string& name) {
    // Edits a copy of the JSON; the template itself changes only at the final assignment.
    Engine::Json root = tpl.root();
    Engine::Json& components = root["components"];
    // A missing or non-array list is replaced by an empty one, so the tracker can be appended.
    if (!components.is_array()) components = Engine::Json::array();
    Engine::Json* tracker = nullptr;
    for (Engine::Json& c : components) {
        // An existing tracker is reused and its objectKey overwritten, so the template does not
        // gain a second one here.
        if (c.is_object() && c.value("type", "") == "ObjectTracker") {
            tracker = &c;
            break;
        }
    }
    if (!tracker) {
        components.push_back({{"type", "ObjectTracker"}});
        // Taken after the append, which may move the array's elements.
        tracker = &components.back();
    }
    (*tracker)["objectKey"] = name;
    // Assigned into the existing object rather than to a new pointer, so holders of this template
    // see the tracker as well; its key is kept.
    tpl = *Engine::Template::FromJson(std::move(root), tpl.key());
}

void ObjectDictionary::OnTrackerDestroyed(ObjectTracker* tracker) {
    // The tracker stores the dictionary name, not the asset key, so it must be translated; a name
    // no longer listed is ignored.
    auto it = objectDictionary().find(tracker->objectKey);
    if (it == objectDictionary().end()) return;
    AssetManager::AssetUnloaded(it->second.RuntimeKey());
}

void ObjectDictionary::ResetForTesting() {
    objectDictionary().clear();
    theInstance.Reset();
}
TOLVARAN_STATIC_RESET(&ObjectDictionary::ResetForTesting);
