#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/data/Reflect.h"

namespace Engine {

// Where one addressable asset lives and what it is.
struct ResourceLocation {
    std::string key;
    std::string path;
    std::string type;
};

// The key table of an asset catalogue. A catalogue file lists single assets and whole folders:
//   {"folders": [{"folder": "templates", "type": "GameObject", "prefix": "", "suffix": "", "extension":
//   ".json"}],
//    "assets": [{"key": "Intro", "file": "cutscenes/intro.json", "type": "GameObject"}]}
// A folder gives every file with the extension under it the key prefix + its path inside the folder without
// the extension + suffix, so "Assets/_Game/SceneContent/PrefabsOnScene/Props/Bench.prefab" can name
// templates/Props/Bench.json. Paths are relative to the catalogue's own folder (or absolute). Folder rules
// also scan each overlay root (the build's generated content), after the catalogue's own folder.
// Keys are only ever looked up, never turned into paths, so a key from data cannot reach other files.
class ResourceLocator {
public:
    // Builds the table; reads the file system, so it belongs on a worker. Null, with the reason in error,
    // when the catalogue is missing or malformed; notes collects what was skipped (duplicate keys, bad
    // entries).
    static std::shared_ptr<ResourceLocator> FromCatalogFile(
        const std::string& catalogPath, std::string& error, std::vector<std::string>& notes,
        const std::vector<std::string>& overlayRoots = {});
    static std::shared_ptr<ResourceLocator> FromJson(const Json& catalog, const std::string& baseFolder,
                                                     std::string& error, std::vector<std::string>& notes,
                                                     const std::vector<std::string>& overlayRoots = {});

    // True when the key is known for that type ("" matches any type); fills out when given.
    bool Locate(const std::string& key, const std::string& type, ResourceLocation* out = nullptr) const;
    std::size_t Count() const { return locations_.size(); }

private:
    void Add(ResourceLocation location, std::vector<std::string>& notes);

    std::unordered_map<std::string, ResourceLocation> locations_;
};

}  // namespace Engine
