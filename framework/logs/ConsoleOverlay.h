#pragma once

namespace Engine {
class DebugOverlay;
}

namespace Keltra::Commands {

// The developer console on screen: the backquote key raises "TildePressed" (which opens it), the input line
// takes the keyboard, the hint lines follow what is typed, and the last log lines show the commands' answers.
// Development builds only.
class ConsoleOverlay {
public:
    static void Install(Engine::DebugOverlay& overlay);
    static void Uninstall();
};

}  // namespace Keltra::Commands
