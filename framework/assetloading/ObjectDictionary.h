#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/AssetReference.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/Reflect.h"

namespace Engine {
class Template;
}

class ObjectTracker;

// One named template of the dictionary, as authored in the scene.
struct ObjectDictionaryEntry {
    std::string name;
    Engine::AssetReference prefabAsset;

    static void Reflect(Engine::Reflector<ObjectDictionaryEntry>& r) {
        r.Field("name", &ObjectDictionaryEntry::name)
            .Field("prefabAsset", &ObjectDictionaryEntry::prefabAsset);
    }
};

// Short names for loadable object templates ("PoliceCar" -> its asset key), filled from the scene's list and
// by AddObject. The first dictionary of a run becomes the instance; a later one removes its own object.
class ObjectDictionary : public Engine::Behaviour {
public:
    using ReturnCallback = std::function<void(std::shared_ptr<Engine::Template>)>;

    std::vector<ObjectDictionaryEntry> preDefinedObjects;

    static ObjectDictionary* instance();
    // Name -> asset reference, for the whole run.
    static std::unordered_map<std::string, Engine::AssetReference>& objectDictionary();

    static bool HasObject(const std::string& name);
    // False, with nothing changed, when the name is taken.
    static bool AddObject(const std::string& name, const Engine::AssetReference& reference);
    // False when the name is unknown or its key is no object template of the catalogue (the callback is
    // then never called). Otherwise true; the callback gets the template, or null when it could not be had:
    // at once when the template is loaded (taking one reference), else once its load has finished.
    static bool LoadGetObject(const std::string& name, ReturnCallback returnCallback);

    // Forgets the names and the instance (tests start each case from nothing).
    static void ResetForTesting();

    const char* TypeName() const override { return "ObjectDictionary"; }
    void Awake() override;
    void OnDestroy() override;

    static void Reflect(Engine::Reflector<ObjectDictionary>& r) {
        r.Field("preDefinedObjects", &ObjectDictionary::preDefinedObjects);
    }

private:
    static void OnTrackerDestroyed(ObjectTracker* tracker);
    static void EnsureTracker(Engine::Template& tpl, const std::string& name);
};
