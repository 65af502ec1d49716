/*
 * Keeps static lists of inactive copies by pool name, next to the template each name is copied
 * from, while one live manager parents the copies and runs the gradual fills. Taking a copy pops
 * it off its list, so a copy in use is in no list until it comes back. Switching such a copy off
 * raises an event that lands in the return path here, which puts it on its list again. The pools
 * are usable only between the manager's Awake and its OnDestroy.
 */
#include "framework/pool/PoolManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/StaticResets.h"
#include "engine/data/ComponentRegistry.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/pool/PoolObjectAutomation.h"

using Keltra::Events::ArgsAs;
using Keltra::Events::EventSystem;
using Keltra::Events::Listener;

TOLVARAN_COMPONENT(PoolManager, "PoolManager");

const Keltra::Logs::Log PoolManager::log("PoolManager");
Engine::Handle<PoolManager> PoolManager::instance;
std::unordered_map<std::string, std::shared_ptr<Engine::Template>> PoolManager::namePrefabDictionary;
std::unordered_map<std::string, std::vector<Engine::Handle<Engine::GameObject>>> PoolManager::objectPool;
bool PoolManager::initialized = false;

namespace {
// Id of the object being switched off by ReturnObjectToPool. PoolObjectAutomation checks it
// through IsReturning, so that the switch-off does not raise a second return request for the same
// copy.
Engine::ObjectId returning;
}

void PoolManager::Awake() {
    // A second manager leaves before it registers listeners or clears the pools, so the first
    // one's state survives. Its listening_ stays false, which makes its OnDestroy leave listeners
    // and statics alone too.
    if (instance && instance.Get() != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    initialized = true;
    // The pools of an earlier manager went with its object.
    objectPool.clear();
    namePrefabDictionary.clear();
    EventSystem::RegisterEventListener(GameEvent::SpawnHitFromPool,
                                       Listener::Of(this, &PoolManager::OnSpawnHitFromPool));
    EventSystem::RegisterEventListener(GameEvent::ReturnObjectToPool,
                                       Listener::Of(this, &PoolManager::OnReturnObjectToPool));
    listening_ = true;
}

void PoolManager::Start() {
    // Keeps a manager that lost in Awake from writing its entries into the shared pools.
    if (instance.Get() != this) return;
    objectPool.reserve(defaultPooledObjects.size());
    namePrefabDictionary.reserve(defaultPooledObjects.size());
    for (const PooledObject& entry : defaultPooledObjects) {
        auto t = Engine::Templates::Get(entry.objectPrefab.key);
        if (!t) {
            log.Error("No template '" + entry.objectPrefab.key + "' for pool '" + entry.name + "'", "Start");
            continue;
        }
        // An existing list is kept but the template below is overwritten: two entries with the
        // same name share one pool, and new copies come from the later entry.
        objectPool.try_emplace(entry.name);
        namePrefabDictionary[entry.name] = std::move(t);
    }
}

void PoolManager::OnDestroy() {
    if (listening_) {
        EventSystem::UnRegisterEventListener(GameEvent::SpawnHitFromPool,
                                             Listener::Of(this, &PoolManager::OnSpawnHitFromPool));
        EventSystem::UnRegisterEventListener(GameEvent::ReturnObjectToPool,
                                             Listener::Of(this, &PoolManager::OnReturnObjectToPool));
    }
    // Requests after the manager is gone fail instead of reaching for its object.
    if (instance.Get() == this) {
        instance.Reset();
        initialized = false;
    }
}

void PoolManager::ResetForTesting() {
    instance.Reset();
    initialized = false;
    objectPool.clear();
    namePrefabDictionary.clear();
}
TOLVARAN_STATIC_RESET(&PoolManager::ResetForTesting);

bool PoolManager::IsReturning(const Engine::GameObject* object) {
    return object && object->Id() == returning;
}

// Compares ids without resolving the handles, so entries whose object is gone do no harm. `object`
// must not be null.
bool PoolManager::InPool(const std::vector<Engine::Handle<Engine::GameObject>>& pool,
                         const Engine::GameObject* object) {
    return std::any_of(pool.begin(), pool.end(), [object](const auto& h) { return h.Id() == object->Id(); });
}

Engine::GameObject* PoolManager::SpawnSetupPoolObject(const std::string& objectName,
                                                      const Engine::Template& objectRef) {
    PoolManager* manager = instance.Get();
    if (!manager) return nullptr;
    Engine::GameObject* copy = Engine::Instantiate(objectRef, manager->transform());
    if (!copy) return nullptr;
    // The copy is returned inactive and in no pool yet; adding it to one is up to the caller.
    copy->SetActive(false);
    // Added once the copy is off, so the new copy does not announce itself.
    copy->AddComponent<PoolObjectAutomation>()->objectName = objectName;
    return copy;
}

Engine::GameObject* PoolManager::GetPooledObject(const std::string& objectName) {
    if (!initialized) return nullptr;
    auto it = objectPool.find(objectName);
    if (it == objectPool.end()) return nullptr;
    // Each pass pops one handle. With a live A below a destroyed B, the first pass drops B and the
    // second returns A. An empty pool gets a fresh copy pushed and popped at once, and the loop
    // ends with null when no copy can be made.
    while (true) {
        auto& pool = objectPool[objectName];
        if (pool.empty()) {
            auto t = namePrefabDictionary.find(objectName);
            Engine::GameObject* copy = t != namePrefabDictionary.end() && t->second
                                           ? SpawnSetupPoolObject(objectName, *t->second)
                                           : nullptr;
            if (!copy) return nullptr;
            pool.emplace_back(copy);
        }
        Engine::Handle<Engine::GameObject> top = pool.back();
        pool.pop_back();
        // A copy destroyed by someone else while it waited is skipped.
        if (Engine::GameObject* object = top.Get(); object && !object->IsDestroyPending()) return object;
    }
}

bool PoolManager::ReturnObjectToPool(const std::string& objectName, Engine::GameObject* pooledObject) {
    if (!initialized || !Engine::Object::IsAlive(pooledObject)) return false;
    // Checked before the switch-off, so an object with an unknown pool name is left as it was.
    if (!objectPool.count(objectName)) return false;
    // Switching one object off can run code that returns another. Returning B from inside A's
    // switch-off moves the mark from A to B and back to A, so A is still recognised afterwards.
    const Engine::ObjectId previous = returning;
    returning = pooledObject->Id();
    pooledObject->SetActive(false);
    returning = previous;
    // Gives an object that was not spawned here its automation, so its next switch-off brings it
    // back by itself.
    CheckAddPoolObjectAutomation(objectName, pooledObject);
    auto& pool = objectPool[objectName];
    // Returned twice (switched off and handed back as well), a copy would later go to two users at once.
    if (!InPool(pool, pooledObject)) pool.emplace_back(pooledObject);
    return true;
}

// Neither switches the object off nor attaches the automation, unlike ReturnObjectToPool. The
// object is handed out later in the state it has here, so pass it in inactive.
void PoolManager::AddObjectToExistingPool(const std::string& objectName, Engine::GameObject* object) {
    auto it = objectPool.find(objectName);
    if (it == objectPool.end() || !Engine::Object::IsAlive(object) || InPool(it->second, object)) return;
    it->second.emplace_back(object);
}

void PoolManager::CheckAddPoolObjectAutomation(const std::string& objectName, Engine::GameObject* object) {
    // An automation already present keeps its objectName, even when the object was just put on a
    // pool of another name; its next switch-off goes to the old name.
    if (!Engine::Object::IsAlive(object) || object->GetComponent<PoolObjectAutomation>()) return;
    object->AddComponent<PoolObjectAutomation>()->objectName = objectName;
}

void PoolManager::CreateNewObjectPool(const std::string& objectName,
                                      std::shared_ptr<Engine::Template> objectRef, int32_t defaultCount) {
    PoolManager* manager = instance.Get();
    if (!manager || !objectRef || !manager->gameObject()->activeInHierarchy()) return;
    manager->StartRoutine(manager->FillPool(objectName, std::move(objectRef), defaultCount));
}

// The parameters are taken by value because the routine outlives the call that started it and
// still needs them after each wait.
Engine::Routine PoolManager::FillPool(std::string objectName, std::shared_ptr<Engine::Template> objectRef,
                                      int32_t count) {
    if (objectPool.count(objectName)) co_return;
    // The pool exists before its first copy, so it can serve requests while it fills, and a second
    // fill for the same name ends at the check above. A count of zero or less still leaves an
    // empty pool that grows on demand.
    objectPool[objectName].reserve(std::max(0, count));
    namePrefabDictionary[objectName] = objectRef;
    for (int32_t i = 0; i < count; ++i) {
        // No wait before the first copy: three copies at a spawnSpeed of 10 take two waits of 0.1
        // seconds. A spawnSpeed of zero or less makes them all without waiting.
        if (i > 0 && spawnSpeed > 0) co_await Engine::WaitForSeconds(1.0 / spawnSpeed);
        Engine::GameObject* copy = SpawnSetupPoolObject(objectName, *objectRef);
        // Looked up anew for each copy, since the pools can be cleared during a wait and an
        // iterator kept from before would be invalid.
        auto it = objectPool.find(objectName);
        if (!copy || it == objectPool.end()) co_return;
        it->second.emplace_back(copy);
    }
}

void PoolManager::OnSpawnHitFromPool(const Keltra::Events::EventArgs<>* args) {
    const auto* hit = ArgsAs<SpawnHitFromPoolEventArgs>(args);
    if (!hit) return;
    Engine::GameObject* copy = GetPooledObject(hit->hitDebreeName);
    if (!copy) return;
    // Placed while still inactive, so whatever runs on activation already sees the hit's pose.
    copy->transform()->SetPositionAndRotation(hit->position, hit->rotation);
    copy->SetActive(true);
}

void PoolManager::OnReturnObjectToPool(const Keltra::Events::EventArgs<>* args) {
    if (const auto* request = ArgsAs<ReturnObjectToPoolEventArgs>(args))
        ReturnObjectToPool(request->objectName, request->poolObject);
}
