#pragma once

// Event names outside the GameEvent catalogue that cross subsystems or that the framework raises. The module
// that raises each one defines its payload; they are collected here so both sides spell them alike.
struct OtherGameEvents {
    static constexpr const char* InitializationCompleted = "InitializationCompleted";
    // EventArgs<std::string>: the scene whose load was refused or failed.
    static constexpr const char* GameSceneLoadFailed = "GameSceneLoadFailed";
    static constexpr const char* CurrencyRegistered = "CurrencyRegistered";
    static constexpr const char* CurrencyUpdated = "CurrencyUpdated";
    static constexpr const char* EnableInteraction = "EnableInteraction";
    static constexpr const char* DisableInteraction = "DisableInteraction";
    static constexpr const char* PedestrianSetTargetCount = "PedestrianSetTargetCount";
    static constexpr const char* VehicleSetTargetCount = "VehicleSetTargetCount";
    static constexpr const char* PedestrianResumeSpawning = "PedestrianResumeSpawning";
    static constexpr const char* PedestrianStopSpawningRemoveAll = "PedestrianStopSpawningRemoveAll";
    static constexpr const char* VehicleResumeSpawning = "VehicleResumeSpawning";
    static constexpr const char* VehicleStopSpawningRemoveAll = "VehicleStopSpawningRemoveAll";
    static constexpr const char* PoliceSetStars = "PoliceSetStars";
    static constexpr const char* PoliceStarsUpdated = "PoliceStarsUpdated";
    static constexpr const char* PoliceClearStars = "PoliceClearStars";
    static constexpr const char* PoliceStopCountingStars = "PoliceStopCountingStars";
    static constexpr const char* PoliceResumeCountingStars = "PoliceResumeCountingStars";
    static constexpr const char* PoliceStopStarDecay = "PoliceStopStarDecay";
    static constexpr const char* PoliceResumeStarDecay = "PoliceResumeStarDecay";
    static constexpr const char* MissionStarted = "MissionStarted";
    static constexpr const char* MissionCompleted = "MissionCompleted";
    static constexpr const char* ShowMissionInfo = "ShowMissionInfo";
    static constexpr const char* ShowUiElement = "ShowUiElement";
    static constexpr const char* HideUiElement = "HideUiElement";
    static constexpr const char* UiSelectArmoryItem = "UiSelectArmoryItem";
    static constexpr const char* SteeringTypeChanged = "SteeringTypeChanged";
    static constexpr const char* AdvertisingRewardedVideoShown = "AdvertisingRewardedVideoShown";
    static constexpr const char* AdvertisingRewardedVideoRewarded = "AdvertisingRewardedVideoRewarded";
    static constexpr const char* ApplicationExit = "ApplicationExit";
    // EventArgs<bool>: true when the application pauses (raised by the main-thread queue's host).
    static constexpr const char* ApplicationPauseStateChanged = "ApplicationPauseStateChanged";
};
