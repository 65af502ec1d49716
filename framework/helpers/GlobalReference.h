#pragma once
#include <string>

#include "engine/core/Object.h"

namespace Keltra::GlobalReferences {

// Named scene objects that parts of the game meet through without knowing each other (a mission stage
// registers what it spawned under "SpawnedObject"; a later stage fetches it). Entries hold weak handles: an
// entry stays until it is removed, but once its object is destroyed it reads as gone. Main thread only.
class GlobalReference {
public:
    static bool HasReference(const std::string& key);
    // False, with nothing changed, when the key is taken.
    static bool RegisterReference(const std::string& key, Engine::Object* value);
    static void UpdateOrRegisterReference(const std::string& key, Engine::Object* value);
    // False when the key is absent.
    static bool UnRegisterReference(const std::string& key);
    // True with the object; false with null when the key is absent or its object was destroyed.
    static bool GetReference(const std::string& key, Engine::Object*& value);
    // As above, and false when the object is not a T.
    template <class T>
    static bool GetReference(const std::string& key, T*& value) {
        Engine::Object* object = nullptr;
        value = GetReference(key, object) ? dynamic_cast<T*>(object) : nullptr;
        return value != nullptr;
    }

    // Forgets every entry (tests).
    static void ResetForTesting();
};

}  // namespace Keltra::GlobalReferences
