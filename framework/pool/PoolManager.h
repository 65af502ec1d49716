#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/data/Template.h"
#include "framework/events/EventArgs.h"
#include "framework/logs/Log.h"
#include "framework/pool/PooledObject.h"

// Named pools of inactive copies of object templates (hit effects, grenades, sound players). A copy handed
// out belongs to its user until the user switches it off; its PoolObjectAutomation then returns it. Hit
// effects are spawned through the bus: "SpawnHitFromPool" takes a copy of the named pool and shows it at the
// given pose. A scene singleton: a second pool manager removes its own object. Main thread only.
class PoolManager : public Engine::Behaviour {
public:
    static const Keltra::Logs::Log log;
    static Engine::Handle<PoolManager> instance;
    static std::unordered_map<std::string, std::shared_ptr<Engine::Template>> namePrefabDictionary;
    // Last in, first out: the back of each list is the top of its pool.
    static std::unordered_map<std::string, std::vector<Engine::Handle<Engine::GameObject>>> objectPool;
    static bool initialized;

    float spawnSpeed = 10.0f;  // copies per second when a pool is filled in advance
    std::vector<PooledObject> defaultPooledObjects;

    // An inactive copy (a new one when the pool is empty), or null without a pool manager or a pool of that
    // name. The caller places and activates it.
    static Engine::GameObject* GetPooledObject(const std::string& objectName);
    // Switches the object off and puts it on its pool; false without a pool manager or a pool of that name.
    // An object that is in its pool already stays there once.
    static bool ReturnObjectToPool(const std::string& objectName, Engine::GameObject* pooledObject);
    // Fills a new pool with `defaultCount` copies over time (1 / spawnSpeed seconds of game time apart);
    // nothing when the name has a pool already.
    static void CreateNewObjectPool(const std::string& objectName,
                                    std::shared_ptr<Engine::Template> objectRef, int32_t defaultCount);
    // One inactive copy of the template under the pool manager, carrying its PoolObjectAutomation.
    static Engine::GameObject* SpawnSetupPoolObject(const std::string& objectName,
                                                    const Engine::Template& objectRef);
    static void AddObjectToExistingPool(const std::string& objectName, Engine::GameObject* object);
    static void CheckAddPoolObjectAutomation(const std::string& objectName, Engine::GameObject* object);

    // True while the pool manager itself is switching this object off to take it back.
    static bool IsReturning(const Engine::GameObject* object);
    // No manager, no pools (tests start each case from nothing).
    static void ResetForTesting();

    const char* TypeName() const override { return "PoolManager"; }
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void Reflect(Engine::Reflector<PoolManager>& r) {
        r.Field("spawnSpeed", &PoolManager::spawnSpeed)
            .Field("defaultPooledObjects", &PoolManager::defaultPooledObjects);
    }

private:
    void OnSpawnHitFromPool(const Keltra::Events::EventArgs<>* args);
    void OnReturnObjectToPool(const Keltra::Events::EventArgs<>* args);
    Engine::Routine FillPool(std::string objectName, std::shared_ptr<Engine::Template> objectRef,
                             int32_t count);
    static bool InPool(const std::vector<Engine::Handle<Engine::GameObject>>& pool,
                       const Engine::GameObject* object);

    bool listening_ = false;
};
