/*
 * The tests pin down how the event bus orders, refuses, delays and drops listeners. Most are rows
 * of one table: a row registers methods of a Recorder, raises events, and has the logged calls
 * compared with an expected list. The later tests cover payload types, listener identity, targets
 * freed before or during a dispatch, and the lookup of names. The bus is shared by the whole
 * process and many rows leave their listeners registered, so each test needs event names of its
 * own.
 */
#include "framework/events/EventSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "tests/support/TestRuntime.h"

using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Events::Listener;

namespace {

// Listens with a few methods; each logs its name, then runs whatever the case hooked on it.
struct Recorder {
    std::vector<std::string> calls;
    // Keyed by the name a method logs. A hook runs inside the dispatch, which is how a row changes
    // the bus while listeners are being called.
    std::map<std::string, std::function<void()>> hooks;

    // Logs before running the hook, so a nested raise shows up after its caller, and a hook that
    // throws still leaves its caller's name in the list.
    void Log(const std::string& name) {
        calls.push_back(name);
        // Looks the name up without operator[], which would insert an empty function, and calling
        // that throws. Rows clear the hooks only between raises, since clearing them here would
        // destroy the running function.
        if (auto it = hooks.find(name); it != hooks.end()) it->second();
    }
    void A(const EventArgs<>*) { Log("A"); }
    void B(const EventArgs<>*) { Log("B"); }
    void C(const EventArgs<>*) { Log("C"); }
    void NoArgs() { Log("NoArgs"); }
    // The name is logged before the throw, so the expected list shows that the listener was
    // reached.
    void Throws(const EventArgs<>*) {
        Log("Throws");
        throw std::runtime_error("listener failed");
    }
};

// A plain function has no target object, so it finds its recorder here. The row using it must set
// this before raising and unregister the function before its recorder goes.
Recorder* staticRecorder = nullptr;
void StaticListener(const EventArgs<>*) {
    staticRecorder->Log("Static");
}

// The name also ends the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct Case {
    const char* name;
    // Registers and raises under names made from `ev` (unique per case, since the bus lives for the process).
    std::function<void(Recorder& r, const std::string& ev)> run;
    std::vector<std::string> expected;
};

// The parameter type fits only methods that take the record, so NoArgs goes to Listener::Of
// directly.
Listener L(Recorder& r, void (Recorder::*m)(const EventArgs<>*)) {
    return Listener::Of(&r, m);
}

const std::vector<Case> kCases = {
    {"RaisingAnUnknownNameCallsNothingAndCreatesNothing",
     [](Recorder& r, const std::string& ev) {
         // A raise must not create the name. Registering does create it, and after the only
         // listener has left, a raise is again without effect.
         EventSystem::CallEvent(ev);
         r.calls.push_back(EventSystem::IsEventRegistered(ev) ? "registered" : "unregistered");
         EventSystem::RegisterEventListener(ev, L(r, &Recorder::A));
         EventSystem::UnRegisterEventListener(ev, L(r, &Recorder::A));
         EventSystem::CallEvent(ev);
         r.calls.push_back(EventSystem::HasEventListeners(ev) ? "listeners" : "empty");
     },
     {"unregistered", "empty"}},
    {"ListenersRunInRegistrationOrder",
     [](Recorder& r, const std::string& ev) {
         // The order C, A, B differs from the alphabet, so a bus that sorted its listeners would
         // fail.
         EventSystem::RegisterEventListener(ev, L(r, &Recorder::C));
         EventSystem::RegisterEventListener(ev, L(r, &Recorder::A));
         EventSystem::RegisterEventListener(ev, L(r, &Recorder::B));
         EventSystem::CallEvent(ev);
     },
     {"C", "A", "B"}},
    {"ASecondRegistrationOfTheSameTargetAndMethodIsRefused",
     [](Recorder& r, const std::string& ev) {
         // The two Listener values are built separately, so the refusal rests on comparing target
         // and method and not on being the same value.
         EXPECT_TRUE(EventSystem::RegisterEventListener(ev, Listener::Of(&r, &Recorder::A)));
         EXPECT_FALSE(EventSystem::RegisterEventListener(ev, Listener::Of(&r, &Recorder::A)));
         EventSystem::CallEvent(ev);
     },
     {"A"}},
    {"StaticAndPayloadFreeListeners",
     [](Recorder& r, const std::string& ev) {
         // Set before the first raise, because StaticListener follows this pointer. The second
         // raise comes after the function was removed and reaches only NoArgs.
         staticRecorder = &r;
         EventSystem::RegisterEventListener(ev, Listener::Of(&StaticListener));
         EventSystem::RegisterEventListener(ev, Listener::Of(&r, &Recorder::NoArgs));
         EXPECT_FALSE(EventSystem::RegisterEventListener(ev, Listener::Of(&StaticListener)));
         EventSystem::CallEvent(ev);
         EXPECT_TRUE(EventSystem::UnRegisterEventListener(ev, Listener::Of(&StaticListener)));
         EventSystem::CallEvent(ev);
     },
     {"Static", "NoArgs", "NoArgs"}},
    {"AOneTimeListenerRunsOnTheNextDispatchOnly",
     [](Recorder& r, const std::string& ev) {
         // The first raise runs A and removes it, the second finds nobody, and the bus reports no
         // listeners.
         EXPECT_TRUE(EventSystem::RegisterEventListenerOneTime(ev, L(r, &Recorder::A)));
         EventSystem::CallEvent(ev);
         EventSystem::CallEvent(ev);
         r.calls.push_back(EventSystem::HasEventListeners(ev) ? "listeners" : "empty");
     },
     {"A", "empty"}},
    {"RegisteringAOneTimeListenerForGoodClearsTheMark",
     [](Recorder& r, const std::string& ev) {
         // Registering for good succeeds although A is already listed: it turns the one-time entry
         // into a lasting one and adds no second entry, so two raises give two calls.
         EventSystem::RegisterEventListenerOneTime(ev, L(r, &Recorder::A));
         EXPECT_TRUE(EventSystem::RegisterEventListener(ev, L(r, &Recorder::A)));
         EventSystem::CallEvent(ev);
         EventSystem::CallEvent(ev);
     },
     {"A", "A"}},
    {"UnregisteringAOneTimeListenerClearsItsMarkAtOnce",
     [](Recorder& r, const std::string& ev) {
         // Were the mark to outlive the removal, the one-time registration under the other name
         // would be refused. Only that other name logs an A.
         EventSystem::RegisterEventListenerOneTime(ev, L(r, &Recorder::A));
         EXPECT_TRUE(EventSystem::UnRegisterEventListener(ev, L(r, &Recorder::A)));
         EXPECT_TRUE(EventSystem::RegisterEventListenerOneTime(ev + ".other", L(r, &Recorder::A)));
         EventSystem::CallEvent(ev);
         EventSystem::CallEvent(ev + ".other");
     },
     {"A"}},
    {"TheOneTimeMarkIsGlobalSoASecondNameIsRefused",
     [](Recorder& r, const std::string& ev) {
         // The mark belongs to the listener and not to the pair of name and listener. The refused
         // call must also leave the second name uncreated.
         EXPECT_TRUE(EventSystem::RegisterEventListenerOneTime(ev, L(r, &Recorder::A)));
         EXPECT_FALSE(EventSystem::RegisterEventListenerOneTime(ev + ".other", L(r, &Recorder::A)));
         EXPECT_FALSE(EventSystem::IsEventRegistered(ev + ".other"));
         EventSystem::CallEvent(ev + ".other");
         EventSystem::CallEvent(ev);
     },
     {"A"}},
    {"AOneTimeMarkLeavesOnlyTheNameThatDispatchedIt",
     [](Recorder& r, const std::string& ev) {
         // A is listed under both names but marked once, and whichever name is raised first uses
         // up the mark. One call comes from ".b" and two from the first name, which makes three.
         EventSystem::RegisterEventListener(ev + ".b", L(r, &Recorder::A));
         EventSystem::RegisterEventListenerOneTime(ev, L(r, &Recorder::A));
         EventSystem::CallEvent(ev + ".b");  // marked: leaves ".b", the mark goes
         EventSystem::CallEvent(ev + ".b");
         EventSystem::CallEvent(ev);  // a permanent listener of the first name now
         EventSystem::CallEvent(ev);
     },
     {"A", "A", "A"}},
    {"ALaterListenerUnregisteredDuringTheDispatchStillRunsOnce",
     [](Recorder& r, const std::string& ev) {
         // B was in the list when the raise began, so it still runs; the removal shows from the
         // next raise. A freed target is treated differently and is skipped at once.
         r.hooks["A"] = [&r, ev] {
             EXPECT_TRUE(EventSystem::UnRegisterEventListener(ev, L(r, &Recorder::B)));
         };
         EventSystem::RegisterEventListener(ev, L(r, &Recorder::A));
         EventSystem::RegisterEventListener(ev, L(r, &Recorder::B));
         EventSystem::CallEvent(ev);
         // Without this, the second raise would try to remove B again, get false and fail the
         // check in the hook.
         r.hooks.clear();
         EventSystem::CallEvent(ev);
     },
     {"A", "B", "A"}},
    {"UnregisterThenRegisterItselfDuringTheDispatchMovesItToTheEnd",
     [](Recorder& r, const std::string& ev) {
         // The running raise keeps its order A, B. The changes then apply in sequence, removal
         // first, so the list becomes B, A and the second raise follows that.
         r.hooks["A"] = [&r, ev] {
             EXPECT_TRUE(EventSystem::UnRegisterEventListener(ev, L(r, &Recorder::A)));
             EXPECT_TRUE(EventSystem::RegisterEventListener(ev, L(r, &Recorder::A)));
         };
         EventSystem::RegisterEventListener(ev, L(r, &Recorder::A));
         EventSystem::RegisterEventListener(ev, L(r, &Recorder::B));
         EventSystem::CallEvent(ev);
         EventSystem::CallEvent(ev);
     },
     {"A", "B", "B", "A"}},
    {"AListenerAddedDuringTheDispatchRunsFromTheNextRaise",
     [](Recorder& r, const std::string& ev) {
         // C waits until the running dispatch is over. The hook is cleared before the second raise
         // because C would then be registered already and refused.
         r.hooks["A"] = [&r, ev] { EXPECT_TRUE(EventSystem::RegisterEventListener(ev, L(r, &Recorder::C))); };
         EventSystem::RegisterEventListener(ev, L(r, &Recorder::A));
         EventSystem::CallEvent(ev);
         r.hooks.clear();
         EventSystem::CallEvent(ev);
     },
     {"A", "A", "C"}},
    {"ANestedRaiseOfAnotherNameCompletesFirst",
     [](Recorder& r, const std::string& ev) {
         // The inner raise runs to its end inside A's call, so C comes between A and B.
         r.hooks["A"] = [ev] { EventSystem::CallEvent(ev + ".inner"); };
         EventSystem::RegisterEventListener(ev, L(r, &Recorder::A));
         EventSystem::RegisterEventListener(ev, L(r, &Recorder::B));
         EventSystem::RegisterEventListener(ev + ".inner", L(r, &Recorder::C));
         EventSystem::CallEvent(ev);
     },
     {"A", "C", "B"}},
    {"RaisingItsOwnNameFailsBeforeAnyListenerAndStopsTheRaiser",
     [](Recorder& r, const std::string& ev) {
         // The inner raise throws, so the line after it is not reached. The outer dispatch treats
         // this as a failed listener and goes on to B.
         r.hooks["A"] = [&r, ev] {
             EventSystem::CallEvent(ev);
             r.calls.push_back("after inner raise");
         };
         EventSystem::RegisterEventListener(ev, L(r, &Recorder::A));
         EventSystem::RegisterEventListener(ev, L(r, &Recorder::B));
         EventSystem::CallEvent(ev);
         r.hooks.clear();
         EventSystem::CallEvent(ev);  // the outer dispatch's state is intact
     },
     {"A", "B", "A", "B"}},
    {"TheInnerOwnNameRaiseThrowsInvalidArgument",
     [](Recorder& r, const std::string& ev) {
         // Catching inside the hook is the way to see the exception's type, since the outer
         // dispatch would swallow it.
         r.hooks["A"] = [&r, ev] {
             try {
                 EventSystem::CallEvent(ev);
             } catch (const std::invalid_argument&) {
                 r.calls.push_back("invalid_argument");
             }
         };
         EventSystem::RegisterEventListener(ev, L(r, &Recorder::A));
         EventSystem::CallEvent(ev);
     },
     {"A", "invalid_argument"}},
    {"AThrowingListenerDoesNotStopTheOthers",
     [](Recorder& r, const std::string& ev) {
         // The exception stays inside CallEvent: A still runs, and the raise returns normally to
         // the test.
         EventSystem::RegisterEventListener(ev, L(r, &Recorder::Throws));
         EventSystem::RegisterEventListener(ev, L(r, &Recorder::A));
         EventSystem::CallEvent(ev);
     },
     {"Throws", "A"}},
    {"AThrowingOneTimeListenerStillLeaves",
     [](Recorder& r, const std::string& ev) {
         // A one-time listener is used up by being called, whether or not it succeeds, so the
         // second raise logs only A.
         EventSystem::RegisterEventListenerOneTime(ev, L(r, &Recorder::Throws));
         EventSystem::RegisterEventListener(ev, L(r, &Recorder::A));
         EventSystem::CallEvent(ev);
         EventSystem::CallEvent(ev);
     },
     {"Throws", "A", "A"}},
    {"RegistrationWithoutShouldRegisterNeedsAKnownName",
     [](Recorder& r, const std::string& ev) {
         // With false as the last argument, both kinds of registration refuse to create the name.
         // RegisterEvent creates it, reports false when it exists already, and then the same
         // registration works.
         EXPECT_FALSE(EventSystem::RegisterEventListener(ev, L(r, &Recorder::A), false));
         EXPECT_FALSE(EventSystem::RegisterEventListenerOneTime(ev, L(r, &Recorder::A), false));
         EXPECT_TRUE(EventSystem::RegisterEvent(ev));
         EXPECT_FALSE(EventSystem::RegisterEvent(ev));
         EXPECT_TRUE(EventSystem::RegisterEventListener(ev, L(r, &Recorder::A), false));
         EventSystem::CallEvent(ev);
     },
     {"A"}},
    {"ASecondAdditionQueuedInOneDispatchIsRefused",
     [](Recorder& r, const std::string& ev) {
         r.hooks["A"] = [&r, ev] {
             // A logs before its hook, so the size is 1 in the first raise and larger in the
             // second. The guard limits the hook to the first raise.
             if (r.calls.size() > 1) return;
             EXPECT_TRUE(EventSystem::RegisterEventListener(ev, L(r, &Recorder::B)));
             // B is not listed yet, only queued, so the check for duplicates has to look at the
             // queue as well.
             EXPECT_FALSE(EventSystem::RegisterEventListener(ev, L(r, &Recorder::B)));
         };
         EventSystem::RegisterEventListener(ev, L(r, &Recorder::A));
         EventSystem::CallEvent(ev);
         EventSystem::CallEvent(ev);
     },
     {"A", "A", "B"}},
    {"RemovingAListenerWhoseAdditionIsQueuedCancelsIt",
     [](Recorder& r, const std::string& ev) {
         r.hooks["A"] = [&r, ev] {
             if (r.calls.size() > 1) return;
             EXPECT_TRUE(EventSystem::RegisterEventListener(ev, L(r, &Recorder::B)));
             // Removal must find the queued addition and cancel it. A second removal then has
             // nothing left to remove and returns false, and B does not run in either raise.
             EXPECT_TRUE(EventSystem::UnRegisterEventListener(ev, L(r, &Recorder::B)));
             EXPECT_FALSE(EventSystem::UnRegisterEventListener(ev, L(r, &Recorder::B)));
         };
         EventSystem::RegisterEventListener(ev, L(r, &Recorder::A));
         EventSystem::CallEvent(ev);
         EventSystem::CallEvent(ev);
     },
     {"A", "A"}},
    {"ARemovedListenerAddedAgainInOneDispatchIsListedOnce",
     [](Recorder& r, const std::string& ev) {
         // Each result answers for the list as it will be after the dispatch: B is removed, is
         // gone, is added, is there. B still runs in the current raise and exactly once in the
         // next.
         r.hooks["A"] = [&r, ev] {
             if (r.calls.size() > 1) return;
             EXPECT_TRUE(EventSystem::UnRegisterEventListener(ev, L(r, &Recorder::B)));
             EXPECT_FALSE(EventSystem::UnRegisterEventListener(ev, L(r, &Recorder::B)));
             EXPECT_TRUE(EventSystem::RegisterEventListener(ev, L(r, &Recorder::B)));
             EXPECT_FALSE(EventSystem::RegisterEventListener(ev, L(r, &Recorder::B)));
         };
         EventSystem::RegisterEventListener(ev, L(r, &Recorder::A));
         EventSystem::RegisterEventListener(ev, L(r, &Recorder::B));
         EventSystem::CallEvent(ev);
         EventSystem::CallEvent(ev);
     },
     {"A", "B", "A", "B"}},
    {"NamesAreCaseSensitive",
     [](Recorder& r, const std::string& ev) {
         // "x" and "X" are two names, so neither the raise nor the removal reaches A and the log
         // stays empty.
         EventSystem::RegisterEventListener(ev + "x", L(r, &Recorder::A));
         EventSystem::CallEvent(ev + "X");
         EXPECT_FALSE(EventSystem::UnRegisterEventListener(ev + "X", L(r, &Recorder::A)));
     },
     {}},
};

class EventSystemCases : public ::testing::TestWithParam<Case> {};

// Each row gets a fresh recorder and an event name built from its own name, which keeps listeners
// left by other rows out of its log.
TEST_P(EventSystemCases, Behaves) {
    Recorder r;
    GetParam().run(r, std::string("EventSystemTest.") + GetParam().name);
    EXPECT_EQ(r.calls, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Bus, EventSystemCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EventSystem, PassesTheRecordAndListenersTellTypesApart) {
    struct Typed {
        std::vector<std::string> seen;
        // ArgsAs matches the exact record type and gives null otherwise, so the types are tried in
        // turn. The last branch separates a record of some other type from a raise without a
        // record, which passes null.
        void On(const EventArgs<>* args) {
            if (auto* i = Keltra::Events::ArgsAs<EventArgs<int>>(args))
                seen.push_back("int " + std::to_string(i->value));
            else if (auto* p = Keltra::Events::ArgsAs<EventArgs<std::string, float>>(args))
                seen.push_back(p->value1 + " " + std::to_string(static_cast<int>(p->value2)));
            else
                seen.push_back(args ? "other" : "null");
        }
    } t;
    const std::string ev = "EventSystemTest.Typed";
    EventSystem::RegisterEventListener(ev, Listener::Of(&t, &Typed::On));
    EventSystem::CallEvent(ev, EventArgs<int>(7));
    EventSystem::CallEvent(ev, EventArgs<std::string, float>("speed", 3.0f));
    // A float is neither of the types tried, and it must not be converted to int, so it ends as
    // "other".
    EventSystem::CallEvent(ev, EventArgs<float>(1.0f));
    EventSystem::CallEvent(ev);
    EXPECT_EQ(t.seen, (std::vector<std::string>{"int 7", "speed 3", "other", "null"}));
}

// A component that listens; destroying it without unregistering must never call freed memory.
class ListeningComponent : public Engine::Behaviour {
public:
    // Must be set before the first raise, because On writes through it without a check. Make does
    // so.
    std::vector<std::string>* log = nullptr;
    std::function<void()> onCall;
    // The name is read first because onCall may free this very component, and nothing of the
    // component is read after that call.
    void On(const EventArgs<>*) {
        log->push_back(gameObject()->name);
        if (onCall) onCall();
    }
};

// The virtual destructor makes the type polymorphic, which is what allows the whole object to be
// found from a pointer to a base.
class Base {
public:
    virtual ~Base() = default;
    void Shared(const EventArgs<>*) { ++calls; }
    void Peek(const EventArgs<>*) const { ++peeks; }
    int calls = 0;
    // Mutable so that the const method can count its calls, which lets the test register a const
    // listener.
    mutable int peeks = 0;
};
// Listed first among the bases of Derived and not empty, so the Base part normally starts at
// another address than the whole object. Comparing raw pointers would then see two targets.
class Other {
public:
    virtual ~Other() = default;
    int pad = 0;
};
class Derived : public Other, public Base {};

TEST(EventSystem, IdentityIsTheWholeObjectWhicheverBaseNamesIt) {
    Derived d;
    Base* asBase = &d;
    // Both sides name one object, once as Derived and once as Base, and must be equal. The hashes
    // below must agree too, or a hashed lookup would miss the match.
    EXPECT_TRUE(Listener::Of(&d, &Base::Shared) == Listener::Of(asBase, &Base::Shared));
    Derived e;
    EXPECT_FALSE(Listener::Of(&d, &Base::Shared) == Listener::Of(&e, &Base::Shared));
    EXPECT_EQ(Listener::Of(&d, &Base::Shared).Hash(), Listener::Of(asBase, &Base::Shared).Hash());
    // The target is the same here, so the method alone must tell the two apart.
    EXPECT_FALSE(Listener::Of(&d, &Base::Shared) == Listener::Of(&d, &Base::Peek));

    const Base* viewer = &d;
    const std::string ev = "EventSystemTest.ThroughBases";
    // Registered through the base pointer and then refused through the derived one, so the bus
    // follows the same identity. One call each for Shared and Peek confirms that nothing was
    // listed twice.
    EventSystem::RegisterEventListener(ev, Listener::Of(asBase, &Base::Shared));
    EXPECT_FALSE(EventSystem::RegisterEventListener(ev, Listener::Of(&d, &Base::Shared)));
    EventSystem::RegisterEventListener(ev, Listener::Of(viewer, &Base::Peek));
    EventSystem::CallEvent(ev);
    EXPECT_EQ(d.calls, 1);
    EXPECT_EQ(d.peeks, 1);
    EXPECT_TRUE(EventSystem::UnRegisterEventListener(ev, Listener::Of(&d, &Base::Shared)));
    // Registered through a const Base pointer but removed through a Derived one.
    EXPECT_TRUE(EventSystem::UnRegisterEventListener(ev, Listener::Of(&d, &Base::Peek)));
}

class EventSystemLifetime : public TestSupport::RuntimeTest {
protected:
    // The component is owned by its game object, so tests free it by destroying that object. All
    // components of a test share one log.
    ListeningComponent* Make(const std::string& name) {
        auto* c = Engine::GameObject::Create(name)->AddComponent<ListeningComponent>();
        c->log = &log;
        return c;
    }
    std::vector<std::string> log;
};

TEST_F(EventSystemLifetime, AFreedTargetLeavesTheBus) {
    const std::string ev = "EventSystemTest.Freed";
    auto* a = Make("a");
    auto* b = Make("b");
    auto* once = Make("once");
    EventSystem::RegisterEventListener(ev, Listener::Of(a, &ListeningComponent::On));
    EventSystem::RegisterEventListener(ev, Listener::Of(b, &ListeningComponent::On));
    // This name is not raised, so only the freeing of its target can take the listener away.
    EventSystem::RegisterEventListenerOneTime(ev + ".once", Listener::Of(once, &ListeningComponent::On));
    Engine::Object::Destroy(a->gameObject());
    EventSystem::CallEvent(ev);  // destroying is deferred: it still listens this frame
    // One frame carries out the deferred destruction. The first raise logged a and b, the one
    // after it only b.
    Frames(1);
    EventSystem::CallEvent(ev);
    Engine::Object::DestroyImmediate(b->gameObject());
    Engine::Object::DestroyImmediate(once->gameObject());
    EXPECT_FALSE(EventSystem::HasEventListeners(ev));
    EXPECT_FALSE(EventSystem::HasEventListeners(ev + ".once"));
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "b"}));

    // Objects made now may reuse the freed memory: no mark of the old ones may stick to them.
    for (int i = 0; i < 3; ++i) {
        auto* c = Make("c");
        // If the bus still held the mark of a freed object at a reused address, this registration
        // would be refused.
        EXPECT_TRUE(EventSystem::RegisterEventListenerOneTime(ev, Listener::Of(c, &ListeningComponent::On)));
    }
    // The three new listeners run here and leave, so the second raise adds nothing.
    EventSystem::CallEvent(ev);
    EventSystem::CallEvent(ev);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "b", "c", "c", "c"}));
}

TEST_F(EventSystemLifetime, ADispatchSkipsATargetFreedDuringIt) {
    const std::string ev = "EventSystemTest.FreedDuringDispatch";
    auto* a = Make("a");
    auto* b = Make("b");
    auto* c = Make("c");
    // a comes first and frees b before its turn, so b must be skipped although it was listed when
    // the raise began.
    a->onCall = [b] { Engine::Object::DestroyImmediate(b->gameObject()); };
    for (auto* x : {a, b, c})
        EventSystem::RegisterEventListener(ev, Listener::Of(x, &ListeningComponent::On));
    EventSystem::CallEvent(ev);
    // The hook holds a plain pointer to b, which is gone, so it must not run a second time.
    a->onCall = nullptr;
    EventSystem::CallEvent(ev);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "a", "c"}));
}

// A lone listener takes a shorter way through a raise than a list of them; both must drop a target that frees
// itself from inside its own call, once the dispatch is over, and take a new listener afterwards.
TEST_F(EventSystemLifetime, ATargetFreedByItsOwnCallLeavesOnceTheDispatchEnds) {
    struct Case {
        int listeners;
        std::vector<std::string> expected;
    };
    // With one listener the second raise is silent. With three, l1 and l2 finish the first raise
    // and run again in the second. In both, "late" then runs alone.
    const Case cases[] = {
        {1, {"l0", "late"}},
        {3, {"l0", "l1", "l2", "l1", "l2", "late"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listeners);
        log.clear();
        const std::string ev = "EventSystemTest.FreesItself." + std::to_string(c.listeners);
        std::vector<ListeningComponent*> made;
        for (int i = 0; i < c.listeners; ++i) made.push_back(Make("l" + std::to_string(i)));
        ListeningComponent* first = made.front();
        first->onCall = [first] { Engine::Object::DestroyImmediate(first->gameObject()); };
        for (auto* x : made) EventSystem::RegisterEventListener(ev, Listener::Of(x, &ListeningComponent::On));
        EventSystem::CallEvent(ev);
        EventSystem::CallEvent(ev);
        // Checked for the single listener only, since l1 and l2 are still registered in the other
        // case.
        if (c.listeners == 1) {
            EXPECT_FALSE(EventSystem::HasEventListeners(ev));
        }
        // The first pointer is dangling by now, so it is compared and not followed. The survivors
        // are removed so that only "late" answers the last raise.
        for (auto* x : made)
            if (x != first)
                EventSystem::UnRegisterEventListener(ev, Listener::Of(x, &ListeningComponent::On));
        auto* late = Make("late");
        EXPECT_TRUE(EventSystem::RegisterEventListener(ev, Listener::Of(late, &ListeningComponent::On)));
        EventSystem::CallEvent(ev);
        EventSystem::UnRegisterEventListener(ev, Listener::Of(late, &ListeningComponent::On));
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(EventSystemLifetime, AnAdditionQueuedForATargetFreedBeforeTheDispatchEndsIsDropped) {
    const std::string ev = "EventSystemTest.QueuedThenFreed";
    auto* a = Make("a");
    auto* b = Make("b");
    // The name is being raised at this point, so b's registration is queued. Freeing b must also
    // clear that queue, or the end of the dispatch would list a dead target.
    a->onCall = [b, ev] {
        EventSystem::RegisterEventListener(ev, Listener::Of(b, &ListeningComponent::On));
        Engine::Object::DestroyImmediate(b->gameObject());
    };
    EventSystem::RegisterEventListener(ev, Listener::Of(a, &ListeningComponent::On));
    EventSystem::CallEvent(ev);
    // Cleared because the hook would use the freed b again. The second raise then shows that b was
    // not added.
    a->onCall = nullptr;
    EventSystem::CallEvent(ev);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a"}));
}

}  // namespace

namespace {

// Global because the counting listeners are plain functions; each pair of names sets them back to
// 0.
int gRaisedA = 0, gRaisedB = 0;
void CountA() {
    ++gRaisedA;
}
void CountB() {
    ++gRaisedB;
}

// Raises go to the listeners of the name as spelled now, whatever the bus remembered of earlier raises: names
// that share a remembered slot (same length and ends), names past what a slot holds, and one buffer whose
// text changes between raises.
TEST(EventSystem, EveryRaiseFindsItsNameWhateverWasRaisedBefore) {
    struct Pair {
        std::string a, b;
    };
    // Both names of a pair have the same length. The first pair differs in the next-to-last
    // character and the others in the last one; the long pairs have 61 and 52 characters.
    const Pair pairs[] = {
        {"Cache.SameEnds.Ax", "Cache.SameEnds.Bx"},  // same length, first and last character
        {"Cache.Eight.A", "Cache.Eight.B"},
        {"Cache.Short", "Cache.Shorx"},
        {std::string(60, 'a') + "A", std::string(60, 'a') + "B"},  // longer than a slot holds
        {std::string(52, 'c'), std::string(51, 'c') + "d"},        // exactly as long as a slot holds
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.a);
        gRaisedA = gRaisedB = 0;
        ASSERT_TRUE(EventSystem::RegisterEventListener(p.a, Listener::Of(&CountA)));
        ASSERT_TRUE(EventSystem::RegisterEventListener(p.b, Listener::Of(&CountB)));
        // Both texts have the same length, so the assignments below normally keep the same
        // storage. Address and size then stay equal while the text changes, and only comparing the
        // characters finds the right listener.
        std::string buffer = p.a;
        for (int i = 0; i < 3; ++i) {
            EventSystem::CallEvent(buffer);
            buffer = p.b;  // the same buffer, other text
            EventSystem::CallEvent(buffer);
            buffer = p.a;
        }
        // The view stops one character early, but the rest of the name follows in memory. The
        // lookup must go by the view's length, or it would reach CountA a fourth time.
        EventSystem::CallEvent(std::string_view(p.a).substr(0, p.a.size() - 1));  // a prefix is another name
        // Three rounds raise each name once, so any mix-up would move a count away from 3.
        EXPECT_EQ(gRaisedA, 3);
        EXPECT_EQ(gRaisedB, 3);
        EventSystem::UnRegisterEventListener(p.a, Listener::Of(&CountA));
        EventSystem::UnRegisterEventListener(p.b, Listener::Of(&CountB));
    }
}

}  // namespace
