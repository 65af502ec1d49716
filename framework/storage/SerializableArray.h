#pragma once
#include <vector>

#include "engine/data/Reflect.h"

// The record shape in which lists are kept as JSON: {"array":[...]}.
template <class T>
struct SerializableArray {
    std::vector<T> array;
    static void Reflect(Engine::Reflector<SerializableArray>& r) {
        r.Field("array", &SerializableArray::array);
    }
};
