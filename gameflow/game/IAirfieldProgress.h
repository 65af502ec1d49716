#pragma once

// What the game flow asks of the airfield missions, which live above it: the index of the last airfield
// mission completed. The missions register an implementation; without one the index is -1, as for a
// player who has completed none. Main thread.
class IAirfieldProgress {
public:
    virtual ~IAirfieldProgress() = default;

    virtual int LastCompletedMissionIndex() = 0;

    // The implementation must outlive its registration; registering again replaces the previous one.
    static void Register(IAirfieldProgress* progress);
    // Only the registered implementation unregisters itself.
    static void Unregister(IAirfieldProgress* progress);
    static IAirfieldProgress* Registered();
    // The registered index, or -1.
    static int LastCompletedIndex();
};
