/*
 * Keeps one process-wide list of callbacks and passes them each tracker whose OnDestroy runs.
 * Subscribing returns the token that unsubscribing needs, and one mutex guards both the list and
 * the token counter.
 */
#include "framework/assetloading/ObjectTracker.h"

#include <mutex>
#include <utility>
#include <vector>

#include "engine/data/ComponentRegistry.h"

TOLVARAN_COMPONENT(ObjectTracker, "ObjectTracker");

namespace {

struct Handlers {
    std::mutex mutex;
    std::vector<std::pair<int, ObjectTracker::DestroyedHandler>> list;
    int nextToken = 0;
};

Handlers& TheHandlers() {
    static Handlers handlers;
    return handlers;
}

}  // namespace

int ObjectTracker::AddDestoryed(DestroyedHandler handler) {
    Handlers& h = TheHandlers();
    std::lock_guard lock(h.mutex);
    h.list.emplace_back(++h.nextToken, std::move(handler));
    return h.nextToken;
}

void ObjectTracker::RemoveDestoryed(int token) {
    Handlers& h = TheHandlers();
    std::lock_guard lock(h.mutex);
    std::erase_if(h.list, [token](const auto& entry) { return entry.first == token; });
}

void ObjectTracker::OnDestroy() {
    // The handlers run on a copy, without the mutex held, so a handler may itself subscribe or
    // unsubscribe; such a change counts from the next destruction.
    std::vector<std::pair<int, DestroyedHandler>> handlers;
    {
        Handlers& h = TheHandlers();
        std::lock_guard lock(h.mutex);
        handlers = h.list;
    }
    for (const auto& [token, handler] : handlers)
        if (handler) handler(this);
}
