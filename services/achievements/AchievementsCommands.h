#pragma once

namespace Keltra::AchievementsAndLeaderboards {

// Console commands of achievements, leaderboards and the game service (development builds; the console
// registers nothing in release).
//
//     achievements.unlock NAME | achievements.progress NAME P | leaderboards.update NAME V
//     achievements.info    "achievement NAME progress=P confirmed=yes|no" per entry
//     leaderboards.info    "leaderboard NAME value=V confirmed=yes|no" per entry
//     games.info           "games signedin=yes|no inflight=NAME|none queued=N"
//     games.sdk signin|report ok|fail|never [MS]    how the stand-in service answers from now on
//     games.sdk signout    ends the service session
//     games.sdk log        "games.sdk report ID VALUE sent=FRAME answered=FRAME|- result=ok|fail|none" per
//                          report in sending order, then "games.sdk screen NAME" per screen shown
class AchievementsCommands {
public:
    static void Register();
};

}  // namespace Keltra::AchievementsAndLeaderboards
