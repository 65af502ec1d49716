/*
 * Records each address handed to Open in a mutex-guarded list and logs it, without opening
 * anything.
 */
#include "engine/sdk/UrlOpener.h"

#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/StaticResets.h"

namespace Engine::Sdk {

namespace {

std::mutex mutex;
std::vector<std::string> opened;

}  // namespace

void UrlOpener::Open(const std::string& address) {
    {
        std::lock_guard lock(mutex);
        opened.push_back(address);
    }
    // Logged after the lock is released, so the logger does not run under the mutex.
    EngineLog::Info("open url " + address);
}

std::vector<std::string> UrlOpener::Opened() {
    std::lock_guard lock(mutex);
    return opened;
}

void UrlOpener::ResetForTesting() {
    std::lock_guard lock(mutex);
    opened.clear();
}
TOLVARAN_STATIC_RESET(&UrlOpener::ResetForTesting);

}  // namespace Engine::Sdk
