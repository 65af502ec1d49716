/*
 * Collects the hook table into groups keyed by order, runs them and raises the completion event,
 * all on one function-local state. SetHooks must come before InitializeAll, which copies the table
 * into the groups once and then calls Initialize.
 */
#include "framework/initialization/InitializationManager.h"

#include <map>

#include "engine/core/StaticResets.h"
#include "framework/events/EventSystem.h"
#include "framework/events/OtherGameEvents.h"
#include "framework/mainthreads/MainThreadQueue.h"

namespace Keltra::Initialization {

namespace {

struct ManagerState {
    std::vector<InitializationManager::Hook> table;
    bool initialized = false;
    // The map keeps its keys ascending: rows with orders 0, -3, 0 run as -3 first, then the two 0
    // rows in table order.
    std::map<int, std::vector<void (*)()>> initializationMethodGroups;
    int totalInitMethodsFound = 0;
};

ManagerState& State() {
    static ManagerState state;
    return state;
}

}  // namespace

void InitializationManager::SetHooks(std::vector<Hook> hooks) {
    State().table = std::move(hooks);
}

void InitializationManager::InitializeAll() {
    ManagerState& s = State();
    if (s.initialized) return;
    // Set before the hooks run, so a hook that calls InitializeAll again returns at once.
    s.initialized = true;
    MainThreads::MainThreadQueue::Init();
    for (const Hook& hook : s.table) {
        std::vector<void (*)()>& group = s.initializationMethodGroups[hook.attribute.order];
        if (group.empty()) group.reserve(1);
        group.push_back(hook.method);
        ++s.totalInitMethodsFound;
    }
    Initialize();
}

void InitializationManager::Initialize() {
    for (const auto& [order, group] : State().initializationMethodGroups) {
        for (void (*hook)() : group) {
            try {
                hook();
            } catch (...) {
            }
        }
    }
    Events::EventSystem::CallEvent(OtherGameEvents::InitializationCompleted);
}

bool InitializationManager::initialized() {
    return State().initialized;
}

int InitializationManager::totalInitMethodsFound() {
    return State().totalInitMethodsFound;
}

void InitializationManager::ResetForTesting() {
    ManagerState& s = State();
    s.initialized = false;
    // Without this the next InitializeAll would append the same rows again and run each hook
    // twice.
    s.initializationMethodGroups.clear();
    s.totalInitMethodsFound = 0;
}
TOLVARAN_STATIC_RESET(&InitializationManager::ResetForTesting);

}  // namespace Keltra::Initialization
