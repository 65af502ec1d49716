#include "engine/core/Object.h"

#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace Engine {

namespace {
// Slot generations: a slot's generation changes when its object is freed, which empties every handle to it.
struct SlotTable {
    std::vector<uint32_t> generations{0};
    std::vector<uint32_t> freeSlots;
    std::map<int, Object::FreedObserver> observers;
    int nextObserver = 0;
};
// Never destroyed: handles held by other statics (shared weapon records, registries) are still read while the
// process's static objects are torn down, in an order no file controls.
SlotTable& Slots() {
    static SlotTable* table = new SlotTable;
    return *table;
}
}  // namespace

Object::Object() {
    auto& t = Slots();
    uint32_t slot;
    if (!t.freeSlots.empty()) {
        slot = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(t.generations.size());
        t.generations.push_back(0);
    }
    uint32_t& gen = t.generations[slot];
    if (++gen == 0) gen = 1;
    id_ = {slot, gen};
}

Object::~Object() {
    auto& t = Slots();
    if (!t.observers.empty()) {
        auto copy = t.observers;
        for (auto& [k, fn] : copy) fn(this, id_);
    }
    uint32_t& gen = t.generations[id_.slot];
    if (++gen == 0) gen = 1;
    t.freeSlots.push_back(id_.slot);
}

bool Object::IsAlive(ObjectId id) {
    const auto& g = Slots().generations;
    return id.generation != 0 && id.slot < g.size() && g[id.slot] == id.generation;
}

int Object::AddFreedObserver(FreedObserver observer) {
    auto& t = Slots();
    int token = ++t.nextObserver;
    t.observers[token] = std::move(observer);
    return token;
}

void Object::RemoveFreedObserver(int token) {
    Slots().observers.erase(token);
}

void Object::Destroy(Object* object, float delay) {
    if (!IsAlive(object)) return;
    World::Current().Destroy(object, delay);
}

void Object::DestroyImmediate(Object* object) {
    if (!IsAlive(object)) return;
    World::Current().DestroyImmediate(object);
}

void Object::DontDestroyOnLoad(Object* object) {
    if (!IsAlive(object)) return;
    GameObject* go = dynamic_cast<GameObject*>(object);
    if (!go)
        if (auto* c = dynamic_cast<Component*>(object)) go = c->gameObject();
    if (go) World::Current().DontDestroyOnLoad(go);
}

}  // namespace Engine
