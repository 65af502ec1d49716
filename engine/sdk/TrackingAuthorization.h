#pragma once
#include <functional>

namespace Engine::Sdk {

// Stands in for a platform that asks the user whether apps may track them. A request is remembered with its
// answer callback; the answer (a status 0 to 3: not determined, restricted, denied, authorised) comes when a
// test fires it, on the thread that fires it. Nothing is shown to anyone.
class TrackingAuthorization {
public:
    using Callback = std::function<void(int status)>;

    // A new request replaces one still waiting.
    static void Request(Callback onStatus);
    static bool HasPendingRequest();
    static int requestCount();
    // Answers the waiting request; false (and nothing called) without one or for a status outside 0 to 3.
    static bool Fire(int status);

    static void ResetForTesting();
};

}  // namespace Engine::Sdk
