/*
 * Maps asset type names to the parsers that read them, and supplies the one for object templates.
 * Find returns a copy made under the lock, so a parser runs without holding it and is unaffected
 * if its entry is replaced meanwhile.
 */
#include "engine/assets/AssetTypes.h"

#include <fstream>
#include <map>
#include <mutex>

#include "engine/data/Template.h"

namespace Engine {

namespace {

Asset ParseTemplate(const std::string& path, const std::string& key, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "file not found: " + path;
        return {};
    }
    Json root;
    try {
        root = Json::parse(in);
    } catch (const std::exception& e) {
        error = "'" + path + "' is not valid JSON: " + e.what();
        return {};
    }
    // Valid JSON such as a list is refused too.
    if (!root.is_object()) {
        error = "'" + path + "' does not describe an object";
        return {};
    }
    return Asset(Template::FromJson(std::move(root), key), AssetTypes::GameObject);
}

struct Registry {
    std::mutex mutex;
    std::map<std::string, AssetTypes::Parser> parsers{{AssetTypes::GameObject, &ParseTemplate}};
};

Registry& TheRegistry() {
    // Built on first use, so a Register call from another source file's static initialiser finds
    // it ready.
    static Registry registry;
    return registry;
}

}  // namespace

void AssetTypes::Register(const std::string& typeName, Parser parser) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.parsers[typeName] = std::move(parser);
}

AssetTypes::Parser AssetTypes::Find(const std::string& typeName) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.parsers.find(typeName);
    return it == r.parsers.end() ? Parser{} : it->second;
}

}  // namespace Engine
