#pragma once

namespace Keltra::Police {

// The wanted level's events. Mission stages set, clear, freeze and resume the level through the control
// events; the HUD follows "PoliceStarsUpdated" (EventArgs<int>, the new star count).
struct PoliceEvent {
    static constexpr const char* StarsUpdated = "PoliceStarsUpdated";
    // No payload.
    static constexpr const char* ClearStars = "PoliceClearStars";
    // EventArgs<int>: the star count to set.
    static constexpr const char* SetStars = "PoliceSetStars";
    static constexpr const char* StopCountingStars = "PoliceStopCountingStars";
    static constexpr const char* ResumeCountingStars = "PoliceResumeCountingStars";
    static constexpr const char* StopStarDecay = "PoliceStopStarDecay";
    static constexpr const char* ResumeStarDecay = "PoliceResumeStarDecay";
};

}  // namespace Keltra::Police
