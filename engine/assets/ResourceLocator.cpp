/*
 * Turns a JSON catalogue into a table from key to file path and type. Entries listed under
 * "assets" go in first, then the "folders" rules are expanded by scanning the disk; the first
 * claim on a key wins, so a listed entry beats a scanned file. Only an unreadable or malformed
 * catalogue fails as a whole, while a bad entry is skipped with a note for the caller to log.
 * Lookups use the finished table and do not touch the disk.
 */
#include "engine/assets/ResourceLocator.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/data/Template.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

// Catalogue names stay inside the catalogue's folder; empty when refused (logged).
std::string Resolve(const std::string& baseFolder, const std::string& relative) {
    return ContentPathUnder(baseFolder, relative);
}

// A field of the wrong type counts as missing: a number under "file" gives the fallback.
std::string StringField(const Json& j, const char* name, const std::string& fallback = "") {
    auto it = j.find(name);
    return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

}  // namespace

std::shared_ptr<ResourceLocator> ResourceLocator::FromCatalogFile(
    const std::string& catalogPath, std::string& error, std::vector<std::string>& notes,
    const std::vector<std::string>& overlayRoots) {
    std::ifstream in(catalogPath);
    if (!in) {
        error = "asset catalogue not found: " + catalogPath;
        return nullptr;
    }
    Json catalog;
    try {
        catalog = Json::parse(in);
    } catch (const std::exception& e) {
        error = "asset catalogue '" + catalogPath + "' is not valid JSON: " + e.what();
        return nullptr;
    }
    // File names in the catalogue are relative to the folder the catalogue lies in.
    return FromJson(catalog, fs::path(catalogPath).parent_path().string(), error, notes, overlayRoots);
}

std::shared_ptr<ResourceLocator> ResourceLocator::FromJson(const Json& catalog, const std::string& baseFolder,
                                                           std::string& error,
                                                           std::vector<std::string>& notes,
                                                           const std::vector<std::string>& overlayRoots) {
    if (!catalog.is_object()) {
        error = "asset catalogue is not a JSON object";
        return nullptr;
    }
    auto locator = std::make_shared<ResourceLocator>();
    // A section that is absent or not a list is passed over, so an empty object is a valid
    // catalogue without keys.
    if (auto assets = catalog.find("assets"); assets != catalog.end() && assets->is_array()) {
        for (const Json& entry : *assets) {
            if (!entry.is_object() || StringField(entry, "key").empty() ||
                StringField(entry, "file").empty() || StringField(entry, "type").empty()) {
                notes.push_back("catalogue entry without key, file or type skipped: " + entry.dump());
                continue;
            }
            const std::string file = Resolve(baseFolder, StringField(entry, "file"));
            if (file.empty()) {
                notes.push_back("catalogue entry with a file outside the content folder skipped: " +
                                entry.dump());
                continue;
            }
            locator->Add({StringField(entry, "key"), file, StringField(entry, "type")}, notes);
        }
    }
    if (auto folders = catalog.find("folders"); folders != catalog.end() && folders->is_array()) {
        for (const Json& rule : *folders) {
            // A rule that is not an object gets empty names here and is skipped by the check
            // below.
            const std::string folder = rule.is_object() ? StringField(rule, "folder") : "";
            const std::string type = rule.is_object() ? StringField(rule, "type") : "";
            if (folder.empty() || type.empty()) {
                notes.push_back("catalogue folder without folder or type skipped: " + rule.dump());
                continue;
            }
            const std::string prefix = StringField(rule, "prefix");
            const std::string suffix = StringField(rule, "suffix");
            // Compared with the path's extension, which includes the dot, so a rule has to write
            // ".json" and not "json".
            const std::string extension = StringField(rule, "extension", ".json");
            // The catalogue's own folder is scanned before the overlays, so its file wins when
            // both yield the same key.
            std::vector<std::string> bases{baseFolder};
            bases.insert(bases.end(), overlayRoots.begin(), overlayRoots.end());
            for (const std::string& base : bases) {
                const fs::path root = Resolve(base, folder);
                std::error_code ec;
                if (!fs::is_directory(root, ec)) continue;  // content not generated yet: no keys from it
                // Sorted, so the first of two files claiming one key is the same on every machine.
                std::vector<fs::path> files;
                // The error-code forms keep the file system from throwing over an unreadable
                // folder; an error ends this walk, and the files found so far are kept.
                for (auto it = fs::recursive_directory_iterator(root, ec);
                     !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
                    if (it->is_regular_file(ec) && it->path().extension() == extension)
                        files.push_back(it->path());
                }
                std::sort(files.begin(), files.end());
                for (const fs::path& file : files) {
                    // With prefix "city/" and no suffix, the file props/Crate.json under root
                    // becomes the key "city/props/Crate". The generic form uses forward slashes on
                    // every platform, so keys do not depend on it.
                    fs::path stem = file.lexically_relative(root);
                    stem.replace_extension();
                    locator->Add({prefix + stem.generic_string() + suffix, file.string(), type}, notes);
                }
            }
        }
    }
    return locator;
}

void ResourceLocator::Add(ResourceLocation location, std::vector<std::string>& notes) {
    // An existing entry is left untouched. The location is copied rather than moved, because the
    // note below still reads it.
    auto [it, added] = locations_.try_emplace(location.key, location);
    if (!added)
        notes.push_back("duplicate catalogue key '" + location.key + "': " + location.path + " ignored");
}

bool ResourceLocator::Locate(const std::string& key, const std::string& type, ResourceLocation* out) const {
    auto it = locations_.find(key);
    // An empty type matches any. A key known under another type counts as not found, and out is
    // left unchanged.
    if (it == locations_.end() || (!type.empty() && it->second.type != type)) return false;
    if (out) *out = it->second;
    return true;
}

}  // namespace Engine
