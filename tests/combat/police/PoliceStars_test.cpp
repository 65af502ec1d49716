#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Time.h"
#include "tests/combat/police/PoliceFixture.h"

using namespace PoliceTest;

namespace {

class PoliceStarsTest : public PoliceTest::PoliceTest {
protected:
    // Game seconds in larger frames, so minutes of decay stay quick.
    Engine::RuntimeOptions Options() override { return {true, 0.05, 0, true}; }
};

}  // namespace

TEST_F(PoliceStarsTest, TheLevelShowsAsStarsRoundedHalfToEven) {
    PoliceManager* police = MakeManager();
    struct Case {
        float level;
        int stars;
    };
    // One star is 20 level; 10, 50 and 90 are ties that go to the even count.
    const Case cases[] = {{0, 0},  {10, 0}, {10.01f, 1}, {30, 2},  {50, 2},
                          {70, 4}, {90, 4}, {90.01f, 5}, {100, 5}, {130, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(PoliceManager::StarsForLevel(std::min(c.level, 100.0f), 100, 5), c.stars);
        police->currentWantedLevel = c.level;
        police->UpdateWantedLevel();
        EXPECT_EQ(police->currentStars, c.stars);
        EXPECT_LE(police->currentWantedLevel, 100.0f);
    }
    // A count is announced only when it changes, always in the same record.
    EXPECT_EQ(announced, (std::vector<int>{1, 2, 4, 5}));
    for (const auto* record : records) EXPECT_EQ(record, records.front());
    // A scale that divides by nothing shows no stars rather than garbage.
    EXPECT_EQ(PoliceManager::StarsForLevel(50, 0, 5), 0);
    EXPECT_EQ(PoliceManager::StarsForLevel(50, 100, 0), 0);
}

TEST_F(PoliceStarsTest, OnlyThePlayersKillsOfListedTypesAddTheirFirstPenalty) {
    PoliceManager* police = MakeManager();
    struct Case {
        const char* unitType;
        const char* instigator;
        float level;
        int stars;
    };
    const Case cases[] = {
        {"Pedestrian", "Player", 25, 1},  // the first "Pedestrian" row, not the later 90
        {"Pedestrian", "Player", 50, 2}, {"Pedestrian", "Enemy", 50, 2},  // a police unit's own shot
        {"Pedestrian", "player", 50, 2},                                  // exactly "Player"
        {"Car", "Player", 50, 2},                                         // no row
        {"Pedestrian", "Player", 75, 4}, {"Police", "Player", 100, 5},    // clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unitType) + " by " + c.instigator);
        Kill(c.unitType, c.instigator);
        EXPECT_FLOAT_EQ(police->currentWantedLevel, c.level);
        EXPECT_EQ(police->currentStars, c.stars);
    }
    EventSystem::CallEvent(GameEvent::HumanKilled, EventArgs<int>(3));  // not a kill record
    EXPECT_FLOAT_EQ(police->currentWantedLevel, 100);
    EXPECT_EQ(announced, (std::vector<int>{1, 2, 4, 5}));
}

TEST_F(PoliceStarsTest, MissionEventsSetAndClearTheLevel) {
    PoliceManager* police = MakeManager();
    struct Case {
        const char* event;
        int stars;  // the payload of "PoliceSetStars"
        float level;
        int shown;
    };
    const Case cases[] = {
        {PoliceEvent::SetStars, 3, 60, 3},  {PoliceEvent::SetStars, 7, 100, 5},
        {PoliceEvent::ClearStars, 0, 0, 0}, {PoliceEvent::SetStars, 2, 40, 2},
        {GameEvent::PlayerDied, 0, 0, 0},   {PoliceEvent::SetStars, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.event) + " " + std::to_string(c.stars));
        if (std::string(c.event) == PoliceEvent::SetStars)
            SetStars(c.stars);
        else
            Raise(c.event);
        EXPECT_FLOAT_EQ(police->currentWantedLevel, c.level);
        EXPECT_EQ(police->currentStars, c.shown);
    }
    EventSystem::CallEvent(PoliceEvent::SetStars, EventArgs<float>(3.0f));  // another payload type
    EXPECT_EQ(police->currentStars, 0);
    EXPECT_EQ(announced, (std::vector<int>{3, 5, 0, 2, 0}));
}

TEST_F(PoliceStarsTest, TheLevelDecaysWithGameTimeFromTwoStarsToNone) {
    PoliceManager* police = MakeManager();
    SetStars(2);  // level 40
    Frames(1);
    // 0.2 a second: below 30 (1 star) after 50 s, down to 10 (no stars) after 150 s.
    struct Step {
        double untilSeconds;
        int stars;
    };
    const Step steps[] = {{49.5, 2}, {50.5, 1}, {149.5, 1}, {150.5, 0}, {200, 0}};
    double elapsed = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.untilSeconds);
        RunSeconds(s.untilSeconds - elapsed);
        elapsed = s.untilSeconds;
        EXPECT_EQ(police->currentStars, s.stars);
    }
    EXPECT_FLOAT_EQ(police->currentWantedLevel, 0.0f);
    EXPECT_EQ(announced, (std::vector<int>{2, 1, 0}));

    // Paused game time stops the decay.
    SetStars(2);
    Engine::Time::SetTimeScale(1.4e-45f);
    RunSeconds(60);
    Engine::Time::SetTimeScale(1.0f);
    EXPECT_EQ(police->currentStars, 2);
}

TEST_F(PoliceStarsTest, CountingAndDecaySwitchOffOneAtATime) {
    PoliceManager* police = MakeManager();
    Frames(1);
    // Counting off: kills add nothing while the level keeps falling.
    SetStars(2);
    Raise(PoliceEvent::StopCountingStars);
    Kill("Pedestrian", "Player");
    EXPECT_FLOAT_EQ(police->currentWantedLevel, 40);
    RunSeconds(10);
    EXPECT_NEAR(police->currentWantedLevel, 38, 0.1);
    EXPECT_FALSE(police->isCountingStars);
    EXPECT_TRUE(police->isDecayingStars);

    // Decay off as well, then counting back on: the level stays while kills add.
    Raise(PoliceEvent::StopStarDecay);
    Raise(PoliceEvent::ResumeCountingStars);
    const float held = police->currentWantedLevel;
    RunSeconds(10);
    EXPECT_FLOAT_EQ(police->currentWantedLevel, held);
    Kill("Pedestrian", "Player");
    EXPECT_FLOAT_EQ(police->currentWantedLevel, held + 25);
    RunSeconds(10);
    EXPECT_FLOAT_EQ(police->currentWantedLevel, held + 25);

    Raise(PoliceEvent::ResumeStarDecay);
    RunSeconds(10);
    EXPECT_NEAR(police->currentWantedLevel, held + 23, 0.1);
}

TEST_F(PoliceStarsTest, TheDecayLivesWithTheManagersObject) {
    PoliceManager* police = MakeManager();
    SetStars(2);
    Frames(1);
    police->gameObject()->SetActive(false);
    const float held = police->currentWantedLevel;
    RunSeconds(10);
    EXPECT_FLOAT_EQ(police->currentWantedLevel, held);
    police->gameObject()->SetActive(true);
    RunSeconds(10);
    EXPECT_NEAR(police->currentWantedLevel, held - 2, 0.1);
    // Listeners stay while the object is inactive and leave with it.
    police->gameObject()->SetActive(false);
    SetStars(1);
    EXPECT_FLOAT_EQ(police->currentWantedLevel, 20);
    Engine::Object::Destroy(police->gameObject());
    Frames(1);
    SetStars(3);
    EXPECT_EQ(announced.back(), 1);
    EXPECT_TRUE(PoliceManager::All().empty());
}
