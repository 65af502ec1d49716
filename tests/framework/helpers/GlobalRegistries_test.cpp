/*
 * Exercises two name-keyed registries, one for engine objects and one for callbacks, which share
 * the rule that the first registration of a name wins. The object tests run inside an engine
 * runtime because they create and destroy game objects. The callback test needs none, so it clears
 * the static registry itself before and after use.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "framework/helpers/GlobalFunctions.h"
#include "framework/helpers/GlobalReference.h"
#include "tests/support/TestRuntime.h"

using Keltra::GlobalFunctionsLogic::GlobalFunctions;
using Keltra::GlobalReferences::GlobalReference;

namespace {

class GlobalReferenceTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override { RuntimeTest::SetUp(); }
    void TearDown() override { RuntimeTest::TearDown(); }
};

}  // namespace

TEST_F(GlobalReferenceTest, KeysKeepTheirFirstValueUntilUpdatedOrRemoved) {
    Engine::GameObject* first = Engine::GameObject::Create("First");
    Engine::GameObject* second = Engine::GameObject::Create("Second");
    EXPECT_TRUE(GlobalReference::RegisterReference("SpawnedObject", first));
    // A second registration is refused through the return value and leaves the first object in
    // place; UpdateOrRegisterReference is the call that replaces it.
    EXPECT_FALSE(GlobalReference::RegisterReference("SpawnedObject", second));
    Engine::Object* got = nullptr;
    EXPECT_TRUE(GlobalReference::GetReference("SpawnedObject", got));
    EXPECT_EQ(got, first);

    GlobalReference::UpdateOrRegisterReference("SpawnedObject", second);
    Engine::GameObject* typed = nullptr;
    EXPECT_TRUE(GlobalReference::GetReference("SpawnedObject", typed));
    EXPECT_EQ(typed, second);
    GlobalReference::UpdateOrRegisterReference("Other", first);
    EXPECT_TRUE(GlobalReference::HasReference("Other"));

    EXPECT_TRUE(GlobalReference::UnRegisterReference("SpawnedObject"));
    EXPECT_FALSE(GlobalReference::UnRegisterReference("SpawnedObject"));
    // Starts from a non-null pointer so that the null afterwards proves a failed lookup clears the
    // output argument.
    got = first;
    EXPECT_FALSE(GlobalReference::GetReference("SpawnedObject", got));
    EXPECT_EQ(got, nullptr);
}

// The registry does not drop a key when its object dies. Lookup then fails like an unknown key,
// but HasReference still says true and RegisterReference still refuses, so HasReference is no
// proof of a live object.
TEST_F(GlobalReferenceTest, ADestroyedObjectReadsAsGoneWhileItsKeyStays) {
    Engine::GameObject* bomb = Engine::GameObject::Create("Bomb");
    GlobalReference::RegisterReference("Bomb", bomb);
    Engine::Object::Destroy(bomb);
    // Destroy takes effect with the frame, so one has to pass before the lookup can report the
    // object as gone.
    Frames(1);
    Engine::Object* got = bomb;
    EXPECT_FALSE(GlobalReference::GetReference("Bomb", got));
    EXPECT_EQ(got, nullptr);
    EXPECT_TRUE(GlobalReference::HasReference("Bomb"));
    EXPECT_FALSE(GlobalReference::RegisterReference("Bomb", Engine::GameObject::Create("Other")));
}

TEST(GlobalFunctions, NamesKeepTheirFirstFunctionAndFailuresAreLogged) {
    GlobalFunctions::ResetForTesting();
    int calls = 0;
    GlobalFunctions::RegisterFunction("ClaimMoney", [&] { calls += 1; });
    // The amounts tell the outcomes apart: 1 means the first function was kept, 100 that it was
    // replaced, 101 that both ran.
    GlobalFunctions::RegisterFunction("ClaimMoney", [&] { calls += 100; });
    EXPECT_TRUE(GlobalFunctions::IsFunctionRegistered("ClaimMoney"));
    GlobalFunctions::CallFunction("ClaimMoney");
    EXPECT_EQ(calls, 1);
    GlobalFunctions::CallFunction("Missing");

    GlobalFunctions::RegisterFunction("Throws", [] { throw std::runtime_error("no reward"); });
    Engine::ScopedLogCapture log;
    // The exception must stop inside CallFunction and end up in the log; if it escaped, this test
    // would fail here.
    GlobalFunctions::CallFunction("Throws");
    EXPECT_TRUE(log.Contains("[GlobalFunctions] 'Throws' failed: no reward"));

    // The function removes its own entry while it is running, so the call has to survive losing
    // the registry's copy.
    GlobalFunctions::RegisterFunction("Once", [] { GlobalFunctions::UnRegisterFunction("Once"); });
    GlobalFunctions::CallFunction("Once");
    EXPECT_FALSE(GlobalFunctions::IsFunctionRegistered("Once"));
    GlobalFunctions::UnRegisterFunction("ClaimMoney");
    GlobalFunctions::CallFunction("ClaimMoney");
    EXPECT_EQ(calls, 1);
    // "Throws" is still registered at this point, and the registry outlives the test.
    GlobalFunctions::ResetForTesting();
}
