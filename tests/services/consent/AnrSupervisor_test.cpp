/*
 * Runs AnrSupervisor against AndroidBridge, which records the calls that reach the Java class, and
 * compares that record and the captured log with the expected ones. Settings are tuned before
 * Init, since Init decides from them whether to create the handle and whether to start. A missing
 * class or method has to end as a log line, not as an exception in the caller.
 */
#include <gmock/gmock.h>

#include "engine/core/Log.h"
#include "tests/services/ServicesFixture.h"

using Engine::Sdk::AndroidBridge;
using Keltra::AnrSupervising::AnrSupervisor;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

class AnrSupervisorTest : public ServicesTest::Fixture {};

TEST_F(AnrSupervisorTest, StartUpTable) {
    struct Case {
        const char* what;
        const char* settings;
        bool classMissing;
        std::vector<std::string> calls;
        int errorLines;
    };
    const std::vector<Case> table = {
        {"as shipped",
         R"({"enabled": true, "useAllTime": true})",
         false,
         {"ANRSupervisor.create", "ANRSupervisor.start"},
         0},
        {"off", R"({"enabled": false, "useAllTime": true})", false, {}, 0},
        {"created, not started",
         R"({"enabled": true, "useAllTime": false})",
         false,
         {"ANRSupervisor.create"},
         0},
        {"the package lacks the class", R"({"enabled": true, "useAllTime": true})", true, {}, 1},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        ResetServices();
        Tune("AnrSupervisorSettings", c.settings);
        // The class has to go before Init, because Init is where its absence is noticed.
        if (c.classMissing) AndroidBridge::RemoveClass(AnrSupervisor::kClassName);
        // Opened after the reset and the tuning, so the count covers what Init logs and nothing
        // from the preparation.
        Engine::ScopedLogCapture log;
        EXPECT_NO_THROW(AnrSupervisor::Init());
        EXPECT_THAT(AndroidBridge::Calls(), ElementsAreArray(c.calls));
        int errors = 0;
        for (const auto& entry : log.sink().Entries())
            errors += entry.level == Engine::LogLevel::Error ? 1 : 0;
        EXPECT_EQ(errors, c.errorLines);
        EXPECT_EQ(log.Contains("ClassNotFoundException: ANRSupervisor"), c.classMissing);
    }
}

TEST_F(AnrSupervisorTest, StopAndTheTestAnrReachTheClassAndAFailingCallIsOnlyLogged) {
    AnrSupervisor::Init();
    AnrSupervisor::StopSupervising();
    AnrSupervisor::GenerateAnr();
    // Init accounts for create and start, StopSupervising for stop. GenerateAnr adds the last two,
    // as it starts supervision again before asking for the test ANR.
    EXPECT_THAT(AndroidBridge::Calls(),
                ElementsAre("ANRSupervisor.create", "ANRSupervisor.start", "ANRSupervisor.stop",
                            "ANRSupervisor.start", "ANRSupervisor.generateANROnMainThreadTEST"));
    // The class lost its methods after start-up: one log line per failed call, nothing thrown.
    AndroidBridge::DefineClass(AnrSupervisor::kClassName, {"create"});
    Engine::ScopedLogCapture log;
    EXPECT_NO_THROW(AnrSupervisor::StopSupervising());
    EXPECT_EQ(log.sink().Count("NoSuchMethodError: ANRSupervisor.stop"), 1);
}

TEST_F(AnrSupervisorTest, WithoutItsHandleNothingIsCalled) {
    // Disabled settings leave Init without a handle, so the two later calls do nothing.
    Tune("AnrSupervisorSettings", R"({"enabled": false})");
    AnrSupervisor::Init();
    AnrSupervisor::StartSupervising();
    AnrSupervisor::GenerateAnr();
    EXPECT_FALSE(AnrSupervisor::hasSupervisor());
    EXPECT_TRUE(AndroidBridge::Calls().empty());
}

}  // namespace
