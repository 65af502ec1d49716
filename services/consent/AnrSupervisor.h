#pragma once

namespace Keltra::AnrSupervising {

// Starts the application package's watchdog class "ANRSupervisor" through the Android bridge. The game does
// not depend on it: a missing class or a failed call is logged and start-up goes on.
class AnrSupervisor {
public:
    static constexpr const char* kClassName = "ANRSupervisor";

    // Start-up hook (order 0): with the settings' `enabled`, creates the watchdog and, with `useAllTime`,
    // starts it.
    static void Init();
    static void StartSupervising();
    static void StopSupervising();
    // A test of the watchdog itself: supervises, then blocks the device's main thread.
    static void GenerateAnr();

    // Whether the handle to the watchdog class exists.
    static bool hasSupervisor();
    static void ResetForTesting();

private:
    static void Call(const char* method, const char* from);
};

}  // namespace Keltra::AnrSupervising
