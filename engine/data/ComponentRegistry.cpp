/*
 * Keeps one process-wide pair of tables: registered name to component description, and C++ type
 * back to that name. Registration fills both, and a lookup by live object goes through the type
 * table and then the name table.
 */
#include "engine/data/ComponentRegistry.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace Engine {

namespace {
struct Tables {
    std::map<std::string, ComponentType> byName;
    std::unordered_map<std::type_index, std::string> byType;
};
// Built on first use, so registrations that run during static initialisation of other source files
// find the tables ready.
Tables& Reg() {
    static Tables t;
    return t;
}
}  // namespace

void ComponentRegistry::Add(ComponentType t) {
    auto& r = Reg();
    r.byType[t.type] = t.name;
    // Comes last because the move empties t, whose name the type table needs.
    r.byName[t.name] = std::move(t);
}

const std::vector<FieldInfo>& ComponentRegistry::Empty() {
    static const std::vector<FieldInfo> none;
    return none;
}

const ComponentType* ComponentRegistry::Find(const std::string& name) {
    auto& r = Reg();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : &it->second;
}

const ComponentType* ComponentRegistry::FindFor(const Component* c) {
    auto& r = Reg();
    auto it = r.byType.find(typeid(*c));
    return it == r.byType.end() ? nullptr : Find(it->second);
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    for (auto& [k, v] : Reg().byName) out.push_back(k);
    return out;
}

}  // namespace Engine
