#pragma once
#include <string>
#include <vector>

#include "framework/settings/BaseSettings.h"

namespace Keltra::GameServicesLogic {

// content/settings/GpgSettings.json.
class GpgSettings : public Settings::BaseSettings {
public:
    static GpgSettings* instance;

    // Sign in to the game service when the provider starts.
    bool autoLogin = true;

    static void Reflect(Engine::Reflector<GpgSettings>& r) { r.Field("autoLogin", &GpgSettings::autoLogin); }
    void Init() override;
    ~GpgSettings() override;
};

// The game's name of an achievement or leaderboard and the service's id for it.
struct NameToPlatformId {
    std::string name;
    std::string googleId;
    std::string appleId;

    const std::string& GetId() const { return googleId; }
    static void Reflect(Engine::Reflector<NameToPlatformId>& r) {
        r.Field("name", &NameToPlatformId::name)
            .Field("googleId", &NameToPlatformId::googleId)
            .Field("appleId", &NameToPlatformId::appleId);
    }
};

// content/settings/GpgAchievementsAndLeaderboardsSettings.json: the service ids of the game's achievements
// and leaderboards.
class GpgAchievementsAndLeaderboardsSettings : public Settings::BaseSettings {
public:
    static GpgAchievementsAndLeaderboardsSettings* instance;

    std::vector<NameToPlatformId> achievements;
    std::vector<NameToPlatformId> leaderboards;

    static void Reflect(Engine::Reflector<GpgAchievementsAndLeaderboardsSettings>& r) {
        r.Field("achievements", &GpgAchievementsAndLeaderboardsSettings::achievements)
            .Field("leaderboards", &GpgAchievementsAndLeaderboardsSettings::leaderboards);
    }
    void Init() override;
    ~GpgAchievementsAndLeaderboardsSettings() override;
};

}  // namespace Keltra::GameServicesLogic
