#pragma once
#include <string>
#include <vector>

namespace Engine::Sdk {

// Stands in for the device's browser: an address handed over is logged as "open url ADDRESS" and recorded;
// nothing is opened and nothing goes over the network. Safe from any thread.
class UrlOpener {
public:
    static void Open(const std::string& address);
    // Every address handed over, oldest first.
    static std::vector<std::string> Opened();
    static void ResetForTesting();
};

}  // namespace Engine::Sdk
