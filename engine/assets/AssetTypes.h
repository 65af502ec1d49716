#pragma once

#include <functional>
#include <string>

#include "engine/assets/Asset.h"

namespace Engine {

// The catalogue's asset types and how each is read from its file. Parsers run on worker threads: they may
// read files and build plain data, never touch engine objects. "GameObject" (an object template) is built in.
class AssetTypes {
public:
    static constexpr const char* GameObject = "GameObject";

    // Reads the file at path into the asset, or returns an empty asset and says why in error.
    using Parser = std::function<Asset(const std::string& path, const std::string& key, std::string& error)>;

    // A later registration under the same name replaces the earlier one.
    static void Register(const std::string& typeName, Parser parser);
    // Empty when the type is unknown.
    static Parser Find(const std::string& typeName);
};

}  // namespace Engine
