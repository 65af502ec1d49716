/*
 * Keeps at most one waiting tracking request and a count of requests, and answers the waiting one
 * when Fire is called.
 */
#include "engine/sdk/TrackingAuthorization.h"

#include <mutex>

#include "engine/core/StaticResets.h"

namespace Engine::Sdk {

namespace {

std::mutex mutex;
TrackingAuthorization::Callback pending;
int requests = 0;

}  // namespace

void TrackingAuthorization::Request(Callback onStatus) {
    std::lock_guard lock(mutex);
    pending = std::move(onStatus);
    // Replaced requests stay in the count.
    ++requests;
}

bool TrackingAuthorization::HasPendingRequest() {
    std::lock_guard lock(mutex);
    return static_cast<bool>(pending);
}

int TrackingAuthorization::requestCount() {
    std::lock_guard lock(mutex);
    return requests;
}

bool TrackingAuthorization::Fire(int status) {
    // A status out of range leaves the request waiting.
    if (status < 0 || status > 3) return false;
    Callback callback;
    {
        std::lock_guard lock(mutex);
        // Taken out before the call, so the callback can make a new request without deadlocking or
        // having it erased.
        callback = std::move(pending);
        pending = nullptr;
    }
    if (!callback) return false;
    callback(status);
    return true;
}

void TrackingAuthorization::ResetForTesting() {
    std::lock_guard lock(mutex);
    pending = nullptr;
    requests = 0;
}
TOLVARAN_STATIC_RESET(&TrackingAuthorization::ResetForTesting);

}  // namespace Engine::Sdk
