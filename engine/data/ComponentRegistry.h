#pragma once
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/data/Reflect.h"

namespace Engine {

struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    const std::vector<FieldInfo>* fields = nullptr;
};

// Component types by registered name, with their fields: the same description serves loading, saving and the
// console.
class ComponentRegistry {
public:
    template <class T>
    static bool Register(const char* name) {
        ComponentType t;
        t.name = name;
        t.type = typeid(T);
        t.create = [] { return std::unique_ptr<Component>(new T()); };
        if constexpr (HasReflect<T>::value)
            t.fields = &FieldsOf<T>();
        else
            t.fields = &Empty();
        Add(std::move(t));
        return true;
    }
    static const ComponentType* Find(const std::string& name);
    static const ComponentType* FindFor(const Component* c);
    static std::vector<std::string> Names();

private:
    static void Add(ComponentType t);
    static const std::vector<FieldInfo>& Empty();
};

}  // namespace Engine

// Registers a component type under a data name, from its .cpp file.
#define TOLVARAN_COMPONENT(Type, Name)                             \
    static const bool tolvaranRegistered_##Type [[maybe_unused]] = \
        ::Engine::ComponentRegistry::Register<Type>(Name)
