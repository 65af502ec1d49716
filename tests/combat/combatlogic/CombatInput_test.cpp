/*
 * Feeds hand-built SDL events to the real input manager, so a trigger, mouse button or key has to
 * pass through the game's input mapping before combat hears of it. The helpers fill one event
 * apiece and hand it to HandleSdlEvent. The tests then step frames to let the game react, and
 * compare an EventLog with the combat component's state. SetUp has to run the base fixture first,
 * because the input manager is taken from its runtime.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/input/InputManager.h"
#include "tests/combat/combatlogic/CombatFixture.h"

namespace {

using CombatTest::EventLog;
using Keltra::Combat::CombatLogic;

// The game's input map on the real input layer, fed the SDL events a window would send: what a player with
// a gamepad, a mouse or a keyboard does to fight.
class CombatInputTest : public CombatTest::CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        input = &runtime->GetOrAddSystem<Engine::InputManager>();
        // LeftMouse clicks at 640, 360, the centre of this screen; a change of size here moves
        // that point off centre.
        input->SetScreenSize(1280, 720);
    }
    void RightTrigger(float value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = 0;
        e.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        // SDL reports axes as signed 16-bit numbers, so 1.0 becomes 32767 and 0.0 becomes 0. A
        // value above 1 would not fit.
        e.caxis.value = static_cast<Sint16>(value * 32767.0f);
        input->HandleSdlEvent(e);
    }
    void LeftMouse(bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 640;
        e.button.y = 360;
        input->HandleSdlEvent(e);
    }
    void Key(SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        input->HandleSdlEvent(e);
    }

    Engine::InputManager* input = nullptr;
};

TEST_F(CombatInputTest, ShootControlsRaiseTheGunThenFireAndReloadWhileHeld) {
    for (const char* control : {"gamepad/rightTrigger", "mouse/leftButton"}) {
        SCOPED_TRACE(control);
        const bool pad = std::string(control) == "gamepad/rightTrigger";
        const auto press = [&](bool down) {
            if (pad)
                RightTrigger(down ? 1.0f : 0.0f);
            else
                LeftMouse(down);
        };
        // In the second round the pistol is already selected; going through the fists makes
        // picking it a real weapon change again.
        Select("Fists");
        Select("Pistol");
        EventLog log;
        press(true);
        Frames(2);
        press(false);
        Frames(2);
        EXPECT_TRUE(combat->isAiming);
        EXPECT_EQ(log.fired, 0);
        press(true);
        // At 5 shots a second a 12-round magazine lasts about 2.4 s, so 4.5 s of holding covers
        // the reload and some shots after it.
        RunSeconds(4.5);
        press(false);
        Frames(2);
        EXPECT_GT(log.fired, Current()->magazineCapacity) << "through a reload";
        EXPECT_EQ(log.reloaded, 1);
        EXPECT_EQ(combat->runningShootingLoops(), 0);
        // Sprinting lowers the gun, so the next control again needs one press to raise it.
        Keltra::Events::EventSystem::CallEvent(GameEvent::SprintPressed);
        Keltra::Events::EventSystem::CallEvent(GameEvent::SprintReleased);
        RunSeconds(2.0);
    }
}

TEST_F(CombatInputTest, GThrowsAGrenade) {
    Keltra::Equipment::EquipmentManager::AddItem("Grenade", 2);
    EventLog log;
    Key(SDL_SCANCODE_G, true);
    Frames(1);
    Key(SDL_SCANCODE_G, false);
    // The throw is finished by an animation frame after the key is already up, hence the wait
    // before counting.
    RunSeconds(1.0);
    EXPECT_EQ(log.thrown, 1);
    EXPECT_EQ(Keltra::Equipment::EquipmentManager::GetItemCount("Grenade"), 1);
}

}  // namespace
