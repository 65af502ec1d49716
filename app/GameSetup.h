#pragma once
#include <string>

namespace Tolvaran {

// Everything the game needs before its first frame: the scene build list, content loading, services.
class GameSetup {
public:
    struct Config {
        bool headless = true;
        std::string dataDir;
        // Show the consent window when the player has not agreed yet; without, the consent scene goes on at
        // once and stores nothing.
        bool askForConsent = true;
    };
    explicit GameSetup(Config config) : config_(std::move(config)) {}
    void Boot();

private:
    Config config_;
};

}  // namespace Tolvaran
