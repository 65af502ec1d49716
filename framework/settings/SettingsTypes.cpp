/*
 * Maps type names to record factories and field readers, and builds records from JSON files with
 * them. Classes register during static initialisation; Load then finds the file, looks up its
 * "type", creates the record and fills it in.
 */
#include "framework/settings/SettingsTypes.h"

#include <fstream>
#include <map>
#include <mutex>

#include "engine/data/Template.h"
#include "framework/logs/Log.h"

namespace Keltra::Settings {

namespace {

const Keltra::Logs::Log log("SettingsTypes");

// A function-local static is built on first use, so registrations from other source files work in
// whatever order their statics run.
std::map<std::string, SettingsType>& Registry() {
    static std::map<std::string, SettingsType> types;
    return types;
}

std::mutex folderMutex;
std::filesystem::path contentFolder;

std::filesystem::path Folder() {
    std::lock_guard lock(folderMutex);
    return contentFolder.empty() ? std::filesystem::path(Engine::ContentPath("")) : contentFolder;
}

}  // namespace

void SettingsTypes::Add(SettingsType type) {
    // Copied first because `type` is moved from in the next statement. A second registration of a
    // name replaces the first.
    std::string name = type.name;
    Registry()[name] = std::move(type);
}

const SettingsType* SettingsTypes::Find(const std::string& typeName) {
    auto it = Registry().find(typeName);
    // Map entries keep their address when others are added, so records can hold on to this
    // pointer.
    return it == Registry().end() ? nullptr : &it->second;
}

void SettingsTypes::SetContentFolder(const std::filesystem::path& folder) {
    std::lock_guard lock(folderMutex);
    contentFolder = folder;
}

std::shared_ptr<BaseSettings> SettingsTypes::Load(const std::string& key) {
    std::filesystem::path path = Folder() / (key + ".json");
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    Engine::Json json = Engine::Json::parse(in, nullptr, false);
    auto typeName = json.is_object() ? json.find("type") : json.end();
    if (!json.is_object() || typeName == json.end() || !typeName->is_string()) return nullptr;
    const SettingsType* type = Find(typeName->get<std::string>());
    if (!type) {
        log.Warning("'" + key + "' names settings type '" + typeName->get<std::string>() +
                        "', which is not registered",
                    "Load");
        return nullptr;
    }
    std::shared_ptr<BaseSettings> record = type->create();
    // Set before OverwriteFromJson, which reads the class's own fields through it.
    record->type_ = type;
    // The last part of the key is the default name, "settings/ExampleSettings" giving
    // "ExampleSettings"; a "name" string in the file replaces it.
    record->name = std::filesystem::path(key).filename().string();
    if (auto n = json.find("name"); n != json.end() && n->is_string()) record->name = n->get<std::string>();
    record->OverwriteFromJson(json);
    return record;
}

}  // namespace Keltra::Settings
