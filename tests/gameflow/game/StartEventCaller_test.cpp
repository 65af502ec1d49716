/*
 * Checks a component that raises a named event once when it starts. Several callers are created,
 * nothing may arrive before a frame has run, and the received payloads are then compared in order.
 */
#include "gameflow/game/StartEventCaller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "framework/events/EventSystem.h"
#include "tests/support/TestRuntime.h"

using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Events::Listener;

namespace {

// Turns every event into text, so that payload kind, order and number can be compared as one
// vector. Null args are handled first, before the cast.
struct Received {
    std::vector<std::string> payloads;
    void On(const EventArgs<>* args) {
        if (!args)
            payloads.push_back("(none)");
        else if (auto* s = Keltra::Events::ArgsAs<EventArgs<std::string>>(args))
            payloads.push_back(s->value);
        else
            payloads.push_back("(other)");
    }
};

class StartEventCallerTest : public TestSupport::RuntimeTest {
protected:
    void TearDown() override {
        // The listener is bound to a member of this fixture; left registered, it would be called
        // on a destroyed object.
        EventSystem::UnRegisterEventListener("Test.SceneUp", Listener::Of(&received, &Received::On));
        RuntimeTest::TearDown();
    }
    void Caller(const std::string& eventName, const std::string& parameter) {
        auto* caller = Engine::GameObject::Create("SceneEvents")->AddComponent<StartEventCaller>();
        caller->eventName = eventName;
        caller->stringParameter = parameter;
    }
    Received received;
};

TEST_F(StartEventCallerTest, RaisesItsEventOnceWhenItStartsWithTheParameterOrNoPayload) {
    EventSystem::RegisterEventListener("Test.SceneUp", Listener::Of(&received, &Received::On));
    Caller("Test.SceneUp", "");
    Caller("Test.SceneUp", "TestScene");
    Caller("", "ignored");
    EXPECT_TRUE(received.payloads.empty()) << "not before the first frame";
    // Starting needs only the first frame; the other two would expose a repeated raise.
    Frames(3);
    EXPECT_EQ(received.payloads, (std::vector<std::string>{"(none)", "TestScene"}));
}

}  // namespace
