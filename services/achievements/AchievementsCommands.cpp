/*
 * Turns console commands into calls on the achievement and leaderboard stores and on the game
 * service client, and logs their state one record per line. Register ties each command name to a
 * handler, which receives the words after the name as its arguments. Handlers that change
 * something check those words first and answer a bad call with a usage warning, leaving the state
 * as it was. The info handlers only read, and ignore extra words.
 */
#include "services/achievements/AchievementsCommands.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/sdk/GameServiceClient.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"
#include "framework/storage/TextRecords.h"
#include "services/achievements/Achievements.h"
#include "services/achievements/ConfirmedValueStore.h"
#include "services/achievements/GameServices.h"
#include "services/achievements/Leaderboards.h"

namespace Keltra::AchievementsAndLeaderboards {

namespace {

using Args = std::vector<std::string>;
using Engine::Sdk::GameServiceClient;
using GameServicesLogic::GameServices;

const Logs::Log log("Achievements");
// A separate log name keeps the service client's lines apart from those of the game's own stores.
const Logs::Log sdkLog("GameServiceClient");

const char* YesNo(bool value) {
    return value ? "yes" : "no";
}

std::string Number(double value) {
    char text[32];
    // %g prints six significant digits, so 1234567 shows as 1.23457e+06. Only the printed text is
    // shortened; the stored value keeps its precision.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

bool NameAndNumber(const Args& args, const char* usage, double& value) {
    // The count is tested first because args[1] exists only then. Callers may use `value` only
    // when this returns true.
    if (args.size() == 2 && Storage::TextRecords::ParseDouble(args[1], value)) return true;
    log.Warning(std::string("usage: ") + usage, usage);
    return false;
}

void Unlock(const Args& args) {
    if (args.size() != 1) {
        log.Warning("usage: achievements.unlock NAME", "achievements.unlock");
        return;
    }
    Achievements::Unlock(args[0]);
}

void Progress(const Args& args) {
    double progress = 0;
    if (NameAndNumber(args, "achievements.progress NAME P", progress))
        Achievements::UpdateProgress(args[0], progress);
}

void Update(const Args& args) {
    double value = 0;
    if (NameAndNumber(args, "leaderboards.update NAME V", value)) Leaderboards::Update(args[0], value);
}

void AchievementsInfo(const Args&) {
    // Entries returns a copy made under the store's lock, so the loop logs without holding up a
    // load or a save.
    for (const auto& e : Achievements::store().Entries())
        log.Info("achievement " + e.name + " progress=" + Number(e.value) +
                 " confirmed=" + YesNo(e.confirmed));
}

void LeaderboardsInfo(const Args&) {
    for (const auto& e : Leaderboards::store().Entries())
        log.Info("leaderboard " + e.name + " value=" + Number(e.value) + " confirmed=" + YesNo(e.confirmed));
}

void GamesInfo(const Args&) {
    const std::string inFlight = GameServices::inFlight();
    log.Info(std::string("games signedin=") + YesNo(GameServiceClient::IsAuthenticated()) +
             " inflight=" + (inFlight.empty() ? std::string("none") : inFlight) +
             " queued=" + std::to_string(GameServices::queued()));
}

const char* ResultText(GameServiceClient::Report::Result result) {
    switch (result) {
        case GameServiceClient::Report::Result::Ok:
            return "ok";
        case GameServiceClient::Report::Result::Fail:
            return "fail";
        default:
            return "none";
    }
}

void Sdk(const Args& args) {
    const std::string what = args.empty() ? "" : args[0];
    // The offset is 0 for an empty list, since begin() + 1 would step past its end.
    const Args rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    // The default message for a call that fits no branch. ParseMode is handed the same string, and
    // what it holds afterwards is what the last line logs.
    std::string error = "usage: games.sdk signin|report ok|fail|never [MS] | signout | log";
    if (what == "log" && rest.empty()) {
        // A negative answeredFrame marks a report still without an answer and prints as "-".
        for (const auto& r : GameServiceClient::Reports())
            sdkLog.Info(
                "games.sdk report " + r.id + " " + r.value + " sent=" + std::to_string(r.sentFrame) +
                " answered=" + (r.answeredFrame < 0 ? std::string("-") : std::to_string(r.answeredFrame)) +
                " result=" + ResultText(r.result));
        for (const std::string& screen : GameServiceClient::Screens())
            sdkLog.Info("games.sdk screen " + screen);
        return;
    }
    // Words after signout or log make the condition fail, so the call falls through to the warning
    // and changes nothing.
    if (what == "signout" && rest.empty()) {
        GameServiceClient::SignOut();
        sdkLog.Info("games.sdk signout");
        return;
    }
    if (what == "signin" || what == "report") {
        GameServiceClient::Mode mode;
        // The two modes differ in their default delay, which ParseMode needs for a call that
        // leaves out MS. For "signin ok 500", `rest` holds "ok" and "500".
        const int defaultMs = what == "signin" ? GameServiceClient::kSignInMs : GameServiceClient::kReportMs;
        if (GameServiceClient::ParseMode(rest, defaultMs, mode, error)) {
            if (what == "signin")
                GameServiceClient::SetSignInMode(mode);
            else
                GameServiceClient::SetReportMode(mode);
            // Echoes the accepted command word for word, so the log shows from which point the new
            // mode applies.
            std::string line = "games.sdk " + what;
            for (const std::string& word : rest) line += " " + word;
            sdkLog.Info(line);
            return;
        }
    }
    sdkLog.Warning(error, "games.sdk");
}

}  // namespace

void AchievementsCommands::Register() {
    using Commands::CommandConsole;
    CommandConsole::RegisterCommand("achievements.unlock", &Unlock, "achievements.unlock NAME");
    CommandConsole::RegisterCommand("achievements.progress", &Progress, "achievements.progress NAME P");
    CommandConsole::RegisterCommand("leaderboards.update", &Update, "leaderboards.update NAME V");
    CommandConsole::RegisterCommand("achievements.info", &AchievementsInfo, "achievements.info");
    CommandConsole::RegisterCommand("leaderboards.info", &LeaderboardsInfo, "leaderboards.info");
    CommandConsole::RegisterCommand("games.info", &GamesInfo, "games.info");
    CommandConsole::RegisterCommand("games.sdk", &Sdk,
                                    "games.sdk signin|report ok|fail|never [MS] | signout | log");
}

}  // namespace Keltra::AchievementsAndLeaderboards
