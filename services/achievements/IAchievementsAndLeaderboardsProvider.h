#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Keltra::AchievementsAndLeaderboards {

// One event slot of a provider: subscribe and unsubscribe by token; a raise calls every handler in
// subscription order on the raising thread.
template <class... Args>
class ProviderEvent {
public:
    using Handler = std::function<void(Args...)>;

    int Subscribe(Handler handler) {
        std::lock_guard lock(mutex_);
        handlers_.emplace_back(++nextToken_, std::move(handler));
        return nextToken_;
    }
    void Unsubscribe(int token) {
        std::lock_guard lock(mutex_);
        std::erase_if(handlers_, [token](const auto& entry) { return entry.first == token; });
    }
    void Raise(Args... args) const {
        std::vector<std::pair<int, Handler>> handlers;
        {
            std::lock_guard lock(mutex_);
            handlers = handlers_;
        }
        for (const auto& [token, handler] : handlers) handler(args...);
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<int, Handler>> handlers_;
    int nextToken_ = 0;
};

// A service that mirrors the game's achievement progress (percent, 100 = unlocked) and leaderboard values and
// confirms each value through its events.
class IAchievementsAndLeaderboardsProvider {
public:
    virtual ~IAchievementsAndLeaderboardsProvider() = default;

    ProviderEvent<const std::string&> AchievementUnlocked;
    ProviderEvent<const std::string&> AchievementUnlockFailed;
    ProviderEvent<const std::string&, double> AchievementUpdated;
    ProviderEvent<const std::string&, double> AchievementUpdateFailed;
    ProviderEvent<const std::string&, double> LeaderboardUpdated;
    ProviderEvent<const std::string&, double> LeaderboardUpdateFailed;

    virtual bool Init() = 0;
    virtual void OpenAchievements() = 0;
    virtual void UpdateAchievementProgress(const std::string& name, double progress) = 0;
    virtual void UnlockAchievement(const std::string& name) = 0;
    virtual void OpenLeaderboards() = 0;
    virtual void UpdateLeaderboard(const std::string& name, double value) = 0;
};

}  // namespace Keltra::AchievementsAndLeaderboards
