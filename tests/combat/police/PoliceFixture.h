/*
 * Drives a police manager through events and logs the star counts it announces. A test builds a
 * manager with MakeManager, raises kills or star events through the static helpers, then compares
 * announced with the counts it expects. The listener belongs to the fixture and not to a manager,
 * so the log continues across several managers in one test.
 */
#pragma once
#include <string>
#include <vector>

#include "combat/police/PoliceEvents.h"
#include "combat/police/PoliceManager.h"
#include "engine/core/Random.h"
#include "engine/data/Template.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEventArgs.h"
#include "framework/helpers/GameLayers.h"
#include "tests/gameflow/player/CharacterFixture.h"

namespace PoliceTest {

using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Police::PoliceEvent;
using Keltra::Police::PoliceManager;

// The player's scene (input, possession, flat ground) with a police manager read from scene data: penalties
// "Pedestrian" 25 and "Police" 35, and the difficulties given. Every "PoliceStarsUpdated" is recorded with
// its star count and the address of the record that carried it.
class PoliceTest : public PlayerTest::CharacterTest {
protected:
    void SetUp() override {
        Keltra::Helpers::GameLayers::Init();
        CharacterTest::SetUp();
        // A fixed seed makes random picks repeat from run to run.
        Engine::Random::InitState(11);
        EventSystem::RegisterEventListener(PoliceEvent::StarsUpdated,
                                           Keltra::Events::Listener::Of(this, &PoliceTest::OnStarsUpdated));
    }
    void TearDown() override {
        // Leaves the event system before the base scene is torn down, in the reverse order of
        // SetUp.
        EventSystem::UnRegisterEventListener(PoliceEvent::StarsUpdated,
                                             Keltra::Events::Listener::Of(this, &PoliceTest::OnStarsUpdated));
        CharacterTest::TearDown();
    }

    // The second "Pedestrian" row, 90, is a deliberate duplicate: a kill must add 25, the first
    // match. Without an argument the manager has no difficulties, so it counts stars but spawns
    // nobody.
    static PoliceManager* MakeManager(Engine::Json difficulties = Engine::Json::array()) {
        Engine::Json root = {{"name", "Police"},
                             {"components",
                              {{{"type", "PoliceManager"},
                                {"killPenalties",
                                 {{{"unitType", "Pedestrian"}, {"wantedLevelPenalty", 25}},
                                  {{"unitType", "Police"}, {"wantedLevelPenalty", 35}},
                                  {{"unitType", "Pedestrian"}, {"wantedLevelPenalty", 90}}}},
                                {"difficulties", difficulties}}}}};
        Engine::GameObject* go = Engine::Instantiate(*Engine::Template::FromJson(root));
        return go->GetComponent<PoliceManager>();
    }

    static void Kill(const std::string& unitType, const std::string& instigator) {
        EventSystem::CallEvent(GameEvent::HumanKilled, UnitKilledEventArgs(unitType, instigator, {}));
    }
    static void Raise(const char* name) { EventSystem::CallEvent(name); }
    static void SetStars(int stars) { EventSystem::CallEvent(PoliceEvent::SetStars, EventArgs<int>(stars)); }

    void OnStarsUpdated(const Keltra::Events::EventArgs<>* args) {
        const auto* stars = Keltra::Events::ArgsAs<EventArgs<int>>(args);
        // A payload that is not an int is logged as -1, so it fails a comparison instead of
        // vanishing.
        announced.push_back(stars ? stars->value : -1);
        records.push_back(args);
    }

    std::vector<int> announced;
    // Kept only to compare addresses; do not read through them after the event call ends.
    std::vector<const Keltra::Events::EventArgs<>*> records;
};

}  // namespace PoliceTest
