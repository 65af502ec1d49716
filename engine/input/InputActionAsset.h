#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/input/InputActionMap.h"

namespace Engine {

class InputDevices;

// Action maps authored as data:
// {"maps":[{"name":"player","actions":[
//     {"name":"jump","type":"button","bindings":["keyboard/space"]},
//     {"name":"move","type":"value","bindings":[
//         {"composite":"2DVector","up":"keyboard/w","down":"keyboard/s","left":"keyboard/a","right":"keyboard/d"},
//         "gamepad/leftStick"]}]}]}
// Maps start enabled unless they say "enabled": false. A faulty map, action or binding is reported and left
// out; the rest loads.
class InputActionAsset {
public:
    static std::unique_ptr<InputActionAsset> FromJson(const nlohmann::json& data, const std::string& source,
                                                      std::vector<std::string>* errors = nullptr);
    // A missing or unreadable file gives an empty asset and an error line.
    static std::unique_ptr<InputActionAsset> LoadFile(const std::string& path,
                                                      std::vector<std::string>* errors = nullptr);

    InputActionMap* FindMap(const std::string& name) const;
    // "map/action", or an action name looked up in every map in order.
    InputAction* FindAction(const std::string& name) const;
    const std::vector<std::unique_ptr<InputActionMap>>& maps() const { return maps_; }
    void Evaluate(const InputDevices& devices);

private:
    std::vector<std::unique_ptr<InputActionMap>> maps_;
};

}  // namespace Engine
