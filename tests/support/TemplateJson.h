#pragma once
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/data/Reflect.h"
#include "engine/data/Template.h"

namespace TestSupport {

// The first component of `type` in a template's root object, or null.
inline const Engine::Json* TemplateComponent(const Engine::Json& object, const std::string& type) {
    if (!object.contains("components")) return nullptr;
    for (const Engine::Json& c : object["components"])
        if (c.value("type", "") == type) return &c;
    return nullptr;
}

// Calls `check` with the file name, the root and the component for every content template whose root
// carries a component of `type`; returns how many did.
inline int ForEachTemplateWith(
    const std::string& type,
    const std::function<void(const std::string&, const Engine::Json&, const Engine::Json&)>& check) {
    int found = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Engine::ContentPath("templates"))) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        const Engine::Json root = Engine::Json::parse(in);
        const Engine::Json* component = TemplateComponent(root, type);
        if (!component) continue;
        ++found;
        check(entry.path().filename().string(), root, *component);
    }
    return found;
}

}  // namespace TestSupport
