#pragma once
#include <string>

namespace Tolvaran {

// Everything the game needs before its first frame: the scene build list, content loading, services.
class GameSetup {
public:
    struct Config {
        bool headless = true;
        std::string dataDir;
    };
    explicit GameSetup(Config config) : config_(std::move(config)) {}
    void Boot();

private:
    Config config_;
};

}  // namespace Tolvaran
