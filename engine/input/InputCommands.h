#pragma once
#include <string>
#include <vector>

namespace Engine {

class InputManager;

// The scripting commands of the input layer, for the developer console:
//   input.press ACTION | input.release ACTION | input.value ACTION X Y | input.touch SLOT down|move|up X Y
class InputCommands {
public:
    struct Result {
        bool ok = false;
        std::string message;
    };
    static const std::vector<std::string>& Names();
    static const char* Usage(const std::string& command);
    // `args` are the words after the command name. The input takes effect in the next input pass.
    static Result Run(InputManager& input, const std::string& command, const std::vector<std::string>& args);
};

}  // namespace Engine
