#pragma once

#include <string>
#include <utility>

#include "engine/data/Reflect.h"

namespace Engine {

// A field that names an addressable asset. Authored as the key string; the run-time key is what the
// catalogue and the loaders take.
struct AssetReference {
    AssetReference() = default;
    explicit AssetReference(std::string key) : key(std::move(key)) {}

    const std::string& RuntimeKey() const { return key; }
    bool RuntimeKeyIsValid() const { return !key.empty(); }
    bool operator==(const AssetReference&) const = default;

    std::string key;
};

template <>
struct JsonCodec<AssetReference> {
    static void Read(const Json& j, AssetReference& v, LoadContext&) {
        if (j.is_string())
            v.key = j.get<std::string>();
        else if (j.is_null())
            v.key.clear();
    }
    static Json Write(const AssetReference& v, SaveContext&) { return v.key; }
};

}  // namespace Engine
