/*
 * Builds action maps from JSON, then finds and evaluates them. LoadFile parses the text and passes
 * it to FromJson, where a Loader walks down from maps to actions, bindings and controls, checking
 * the JSON at each level and reporting faults through Error. Finished maps go into the asset one
 * after another, and that order later decides both evaluation and the lookup of bare action names.
 */
#include "engine/input/InputActionAsset.h"

#include <fstream>

#include "engine/core/Log.h"

namespace Engine {

namespace {

using Json = nlohmann::json;

// An absent or non-string field reads as empty, so a wrongly typed field is reported rather than thrown.
std::string StringField(const Json& data, const char* key) {
    // find returns end() for a missing key and also when data is not an object, so the caller
    // needs no type check first.
    auto it = data.find(key);
    return it != data.end() && it->is_string() ? it->get<std::string>() : std::string();
}

class Loader {
public:
    // errors may be null; messages then go to the log only.
    Loader(std::string source, std::vector<std::string>* errors)
        : source_(std::move(source)), errors_(errors) {}

    void Error(const std::string& message) {
        const std::string line = "Input actions " + source_ + ": " + message;
        EngineLog::Error(line);
        if (errors_) errors_->push_back(line);
    }

    std::optional<InputControl> Control(const Json& path, const std::string& where) {
        if (!path.is_string()) {
            Error(where + ": a control path must be a string");
            return std::nullopt;
        }
        auto control = InputControl::Parse(path.get<std::string>());
        if (!control) Error(where + ": unknown control \"" + path.get<std::string>() + "\"");
        return control;
    }

    // A string is a single control, an object a composite. One unusable part drops the whole
    // composite, and a bad control is reported with its place, as in "player/move.up".
    std::optional<InputBinding> Binding(const Json& data, const std::string& where) {
        InputBinding binding;
        if (data.is_string()) {
            binding.control = Control(data, where);
            if (!binding.control) return std::nullopt;
            return binding;
        }
        if (!data.is_object() || StringField(data, "composite") != "2DVector") {
            Error(where + ": a binding is a control path or a \"2DVector\" composite");
            return std::nullopt;
        }
        binding.composite = true;
        // The two arrays are parallel: parts[i] receives the control stored under names[i], so
        // their orders must match.
        InputControl* parts[] = {&binding.up, &binding.down, &binding.left, &binding.right};
        const char* names[] = {"up", "down", "left", "right"};
        for (int i = 0; i < 4; ++i) {
            if (!data.contains(names[i])) {
                Error(where + ": the composite has no \"" + names[i] + "\" part");
                return std::nullopt;
            }
            auto c = Control(data[names[i]], where + "." + names[i]);
            if (!c) return std::nullopt;
            *parts[i] = *c;
        }
        return binding;
    }

    void Action(InputActionMap& map, const Json& data) {
        // contains has to come before data["name"], because operator[] on a const object requires
        // the key to be there.
        if (!data.is_object() || !data.contains("name") || !data["name"].is_string()) {
            Error("map \"" + map.name() + "\": an action needs a name");
            return;
        }
        const std::string name = data["name"].get<std::string>();
        const std::string where = map.name() + "/" + name;
        const std::string type = StringField(data, "type");
        if (type != "button" && type != "value") {
            Error(where + ": the type must be \"button\" or \"value\"");
            return;
        }
        std::vector<InputBinding> bindings;
        if (data.contains("bindings")) {
            if (!data["bindings"].is_array()) {
                Error(where + ": \"bindings\" must be an array");
                return;
            }
            // A faulty binding is skipped but the action is kept, even with no bindings left, so
            // an injected value can still drive it.
            for (const Json& b : data["bindings"])
                if (auto binding = Binding(b, where)) bindings.push_back(*binding);
        }
        const auto actionType = type == "button" ? InputActionType::Button : InputActionType::Value;
        // AddAction returns null for a name already in the map, and the first definition stays.
        if (!map.AddAction(name, actionType, std::move(bindings)))
            Error(where + ": the action is defined twice");
    }

    void Map(InputActionAsset& asset, std::vector<std::unique_ptr<InputActionMap>>& maps, const Json& data) {
        if (!data.is_object() || !data.contains("name") || !data["name"].is_string()) {
            Error("a map needs a name");
            return;
        }
        const std::string name = data["name"].get<std::string>();
        // maps is the asset's own list, so FindMap sees the maps loaded before this one and the
        // first of two namesakes stays.
        if (asset.FindMap(name)) {
            Error("the map \"" + name + "\" is defined twice");
            return;
        }
        auto map = std::make_unique<InputActionMap>(name);
        if (data.contains("actions") && data["actions"].is_array())
            for (const Json& a : data["actions"]) Action(*map, a);
        else
            Error("map \"" + name + "\": \"actions\" must be an array");
        bool enabled = true;
        if (data.contains("enabled")) {
            if (data["enabled"].is_boolean())
                enabled = data["enabled"].get<bool>();
            else
                Error("map \"" + name + "\": \"enabled\" must be true or false");
        }
        // A new InputActionMap is off; this call moves the actions added above to Waiting. A
        // wrongly typed "enabled" is reported and leaves the default of true.
        if (enabled) map->Enable();
        maps.push_back(std::move(map));
    }

private:
    std::string source_;
    std::vector<std::string>* errors_;
};

}  // namespace

// The result is never null: with an unusable root value the asset is just empty.
std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(const Json& data, const std::string& source,
                                                             std::vector<std::string>* errors) {
    auto asset = std::make_unique<InputActionAsset>();
    Loader loader(source, errors);
    if (!data.is_object() || !data.contains("maps") || !data["maps"].is_array()) {
        loader.Error("expected {\"maps\":[...]}");
        return asset;
    }
    for (const Json& m : data["maps"]) loader.Map(*asset, asset->maps_, m);
    return asset;
}

std::unique_ptr<InputActionAsset> InputActionAsset::LoadFile(const std::string& path,
                                                             std::vector<std::string>* errors) {
    std::ifstream in(path);
    if (!in) {
        Loader(path, errors).Error("cannot open the file");
        return std::make_unique<InputActionAsset>();
    }
    // The false argument turns parse exceptions off; bad text comes back as a discarded value
    // instead.
    Json data = Json::parse(in, nullptr, false);
    if (data.is_discarded()) {
        Loader(path, errors).Error("not valid JSON");
        return std::make_unique<InputActionAsset>();
    }
    return FromJson(data, path, errors);
}

InputActionMap* InputActionAsset::FindMap(const std::string& name) const {
    for (const auto& m : maps_)
        if (m->name() == name) return m.get();
    return nullptr;
}

InputAction* InputActionAsset::FindAction(const std::string& name) const {
    // Only the first slash splits, so "player/a/b" asks map "player" for "a/b". A name with a
    // slash is not retried as a bare action name when the map is unknown.
    const size_t slash = name.find('/');
    if (slash != std::string::npos) {
        InputActionMap* map = FindMap(name.substr(0, slash));
        return map ? map->FindAction(name.substr(slash + 1)) : nullptr;
    }
    for (const auto& m : maps_)
        if (InputAction* a = m->FindAction(name)) return a;
    return nullptr;
}

void InputActionAsset::Evaluate(const InputDevices& devices) {
    for (auto& m : maps_) m->Evaluate(devices);
}

}  // namespace Engine
