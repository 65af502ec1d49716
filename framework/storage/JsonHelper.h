#pragma once
#include <string>
#include <vector>

#include "engine/data/Reflect.h"
#include "framework/storage/SerializableArray.h"

// Lists as JSON texts of the shape {"array":[...]}, for any element type the data layer can read and write.
class JsonHelper {
public:
    template <class T>
    static std::string ArrayToJson(const std::vector<T>& array) {
        SerializableArray<T> wrapper{array};
        Engine::SaveContext ctx;
        Engine::Json j = Engine::JsonCodec<SerializableArray<T>>::Write(wrapper, ctx);
        return j.dump(-1, ' ', false, Engine::Json::error_handler_t::replace);
    }

    // False, with an empty list, when the text is not JSON or has no "array" list.
    template <class T>
    static bool JsonToArray(const std::string& json, std::vector<T>& outArray) {
        outArray.clear();
        Engine::Json j = Engine::Json::parse(json, nullptr, false);
        if (!j.is_object()) return false;
        auto it = j.find("array");
        if (it == j.end() || !it->is_array()) return false;
        try {
            SerializableArray<T> wrapper;
            Engine::LoadContext ctx;
            Engine::JsonCodec<SerializableArray<T>>::Read(j, wrapper, ctx);
            outArray = std::move(wrapper.array);
            return true;
        } catch (const std::exception&) {
            outArray.clear();
            return false;
        }
    }
};
