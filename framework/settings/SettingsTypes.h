#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/data/Reflect.h"
#include "framework/settings/BaseSettings.h"

namespace Keltra::Settings {

struct SettingsType {
    std::string name;
    std::function<std::unique_ptr<BaseSettings>()> create;
    std::function<void(BaseSettings&, const Engine::Json&)> readFields;
};

// Settings record classes by type name, and the data files they are read from. A record file is the asset
// key plus ".json" under the content folder ("settings/ExampleSettings" ->
// content/settings/ExampleSettings.json):
//
//     {"type": "ExampleSettings", "name": "ExampleSettings", "order": 0, ...the class's reflected fields}
//
// A class registers itself in its .cpp with TOLVARAN_SETTINGS(ExampleSettings, "ExampleSettings") and
// describes its fields with a static Reflect(Engine::Reflector<T>&), as components do.
class SettingsTypes {
public:
    template <class T>
    static bool Register(const char* typeName) {
        SettingsType type;
        type.name = typeName;
        type.create = [] { return std::unique_ptr<BaseSettings>(new T()); };
        type.readFields = [](BaseSettings& record, const Engine::Json& json) {
            if constexpr (Engine::HasReflect<T>::value) {
                Engine::LoadContext ctx;
                Engine::ReadFields(Engine::FieldsOf<T>(), static_cast<T*>(&record), json, ctx);
            }
        };
        Add(std::move(type));
        return true;
    }
    static const SettingsType* Find(const std::string& typeName);

    // The record of an asset key; null when the key has no file or its file is not a settings record.
    static std::shared_ptr<BaseSettings> Load(const std::string& key);
    // Where record files are looked up (the content folder unless set; tests point it elsewhere).
    static void SetContentFolder(const std::filesystem::path& folder);

private:
    static void Add(SettingsType type);
};

}  // namespace Keltra::Settings

#define TOLVARAN_SETTINGS(Type, Name)                            \
    static const bool tolvaranSettings_##Type [[maybe_unused]] = \
        ::Keltra::Settings::SettingsTypes::Register<Type>(Name)
