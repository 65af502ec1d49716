#pragma once
#include <vector>

#include "framework/initialization/InitializeAttribute.h"

namespace Keltra::Initialization {

// Runs every module's static start-up hook once, grouped by ascending order, then raises
// "InitializationCompleted". A hook that throws is skipped over; the next one runs.
//
// The hooks are one explicit table, set by the application before the first frame (app/GameSetup.cpp).
// Within one order the table's order is the run order. A module adds its hook by adding its row there:
//
//     {InitializeAttribute(-3), "FileStorage::Init", &Keltra::Storage::Files::FileStorage::Init},
class InitializationManager {
public:
    struct Hook {
        InitializeAttribute attribute;
        const char* name;
        void (*method)();
    };

    static void SetHooks(std::vector<Hook> hooks);

    // Called by the initialization scene: creates the main-thread queue host, collects the hooks and runs
    // them. Later calls do nothing.
    static void InitializeAll();
    // Runs the collected groups and raises "InitializationCompleted".
    static void Initialize();

    static bool initialized();
    static int totalInitMethodsFound();

    // Test support: forgets that start-up ran and what it collected (the hook table stays).
    static void ResetForTesting();
};

}  // namespace Keltra::Initialization
