/*
 * Drives one map fragment by hand through its life: layers raised, lowered, turned off, failed and
 * destroyed. A test sets a target layer, runs frames until the fragment's routine has reported the
 * change, and then looks at the placed instances, the template reference counts, the recorded
 * events and the manager's loaded set. Together these show that an instance and its reference come
 * and go as a pair, and that the loaded set follows what the routine reports, not what was last
 * asked for.
 */
#include "world/map/MapFragment.h"

#include <gtest/gtest.h>

#include "engine/assets/AssetSystem.h"
#include "engine/assets/Assets.h"
#include "engine/core/Object.h"
#include "framework/assetloading/AssetManager.h"
#include "framework/mainthreads/MainThreadQueue.h"
#include "tests/world/map/MapFixture.h"

namespace {

using Keltra::AssetLoading::AssetManager;
using MapTests::Cell;

// One fragment in cell (0, 0) with A (a block, layer 0) and B (a lamp, layer 1), and a manager that never
// streams, so the fragment's reports show in its loaded set while the test sets the layers itself.
class MapFragmentTest : public MapTests::MapTest {
protected:
    // The manager wakes up after the fragment exists. No test here raises LoadGameMap, so it does
    // not assign layers of its own.
    void SetUp() override {
        MapTest::SetUp();
        fragment = AddFragment({0, 0}, {{0, {Element(kBlock, {10, 5, 20}, {0, 90, 0}, {2, 1, 1})}},
                                        {1, {Element(kLamp, {-15, 0, 5})}}});
        AddManager(1);
    }
    // Read afresh from the element on each call, so the result is null before the first placement
    // and after the instance is destroyed. Keep the pointer in a local to check that an instance
    // was reused.
    Engine::GameObject* A() const { return fragment->elementLayers[0].elements[0].spawnedObjectRef.Get(); }
    Engine::GameObject* B() const { return fragment->elementLayers[1].elements[0].spawnedObjectRef.Get(); }
    // Counts are kept by content address, not by the short prefab path that elements carry.
    static std::uint32_t Refs(const char* prefab) {
        return AssetManager::ReferenceCount(MapFragment::ContentAddress(prefab));
    }
    // Until the fragment's routine has reported its pending change.
    bool RunUntilReported(int limit = 120) {
        // An accepted change keeps updatingLayer true until the routine reports it. A fragment
        // turned off between passes does not report, so this would then run out its 120 frames,
        // two seconds, and return false.
        for (int i = 0; i < limit && fragment->updatingLayer(); ++i) Frames(1);
        return !fragment->updatingLayer();
    }

    MapFragment* fragment = nullptr;
};

// Target 1 shows layers 0 and 1; lowering it to 0 must remove the lamp and leave the very same
// block in place.
TEST_F(MapFragmentTest, ShowsTheLayersUpToItsTargetAtTheirPosesAndDropsHigherOnesOnTheNextPass) {
    ASSERT_TRUE(fragment->UpdateLoadedLayers(1));
    ASSERT_TRUE(RunUntilReported());
    ASSERT_NE(A(), nullptr);
    ASSERT_NE(B(), nullptr);
    EXPECT_EQ(recorder->loading, (std::vector<Cell>{{0, 0}}));
    EXPECT_TRUE(MapManager::IsFragmentLoaded({0, 0}));
    EXPECT_EQ(A()->transform()->parent(), fragment->transform());
    EXPECT_EQ(A()->transform()->position(), (Engine::Vector3{10, 5, 20}));
    // Compared by the angle between the two rotations, which leaves room for rounding in the
    // quaternion's components.
    EXPECT_LT(Engine::Quaternion::Angle(A()->transform()->rotation(), Engine::Quaternion::Euler(0, 90, 0)),
              0.01f);
    EXPECT_EQ(A()->transform()->localScale(), (Engine::Vector3{2, 1, 1}));
    EXPECT_EQ(B()->transform()->position(), (Engine::Vector3{-15, 0, 5}));
    EXPECT_EQ(Refs(kBlock), 1u);
    EXPECT_EQ(Refs(kLamp), 1u);

    Engine::GameObject* a = A();
    ASSERT_TRUE(fragment->UpdateLoadedLayers(0));
    ASSERT_TRUE(RunUntilReported());
    // One more frame, so that the lamp's destruction is complete before children and references
    // are counted.
    Frames(1);
    EXPECT_EQ(A(), a) << "layer 0 is kept";
    EXPECT_EQ(B(), nullptr);
    EXPECT_EQ(Children(fragment), 1);
    EXPECT_EQ(Refs(kLamp), 0u) << "the dropped instance gave its reference back";
    EXPECT_EQ(Refs(kBlock), 1u);
}

// Turning off hides the instances but does not destroy them. Both references therefore stay until
// a later pass drops the lamp or the fragment itself is destroyed.
TEST_F(MapFragmentTest, TurnedOffItRaisesUnloadingAndKeepsItsInstancesInactiveAndItsTemplates) {
    ASSERT_TRUE(fragment->UpdateLoadedLayers(1));
    ASSERT_TRUE(RunUntilReported());
    Engine::GameObject* a = A();
    ASSERT_TRUE(fragment->UpdateLoadedLayers(-1));
    // Half a second, well past the 150 ms between passes, so a report that was still going to come
    // would have come.
    Frames(30);
    EXPECT_EQ(recorder->unloading, (std::vector<Cell>{{0, 0}}));
    EXPECT_FALSE(fragment->gameObject()->activeSelf());
    EXPECT_EQ(A(), a);
    EXPECT_FALSE(a->activeInHierarchy());
    EXPECT_EQ(Refs(kBlock), 1u) << "turning off gives no reference back: the instances stay";
    EXPECT_EQ(Refs(kLamp), 1u);
    // Off between passes: the routine ends unreported, so the cell stays loaded.
    EXPECT_TRUE(fragment->updatingLayer());
    EXPECT_TRUE(MapManager::IsFragmentLoaded({0, 0}));

    // On again at layer 0: the kept block is reused, the lamp above the new target goes.
    ASSERT_TRUE(fragment->UpdateLoadedLayers(0));
    ASSERT_TRUE(RunUntilReported());
    Frames(1);
    EXPECT_EQ(A(), a);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(B(), nullptr);
    EXPECT_EQ(Refs(kBlock), 1u);
    EXPECT_EQ(Refs(kLamp), 0u);

    // The last reference goes with the last instance.
    Engine::Object::Destroy(fragment->gameObject());
    Frames(1);
    EXPECT_EQ(Refs(kBlock), 0u);
}

// The repeated call is refused while the first is still pending, and again once it is done. One
// loading event shows that the refused call did not activate anything.
TEST_F(MapFragmentTest, TheSameLayerTwiceIsRefusedAndQueuesOneActivation) {
    EXPECT_TRUE(fragment->UpdateLoadedLayers(1));
    EXPECT_FALSE(fragment->UpdateLoadedLayers(1));
    Frames(30);
    EXPECT_EQ(recorder->loading.size(), 1u);
    EXPECT_FALSE(fragment->UpdateLoadedLayers(1));
}

TEST_F(MapFragmentTest, OffAndOnAgainBeforeThePassPlacesEveryElementOnce) {
    ASSERT_TRUE(fragment->UpdateLoadedLayers(1));
    // The switch takes effect in a later frame, not in the call, so each step is awaited before
    // the next request. Otherwise the off and on might never be seen by the object.
    ASSERT_TRUE(runtime->RunUntil([&] { return fragment->gameObject()->activeSelf(); }, 10));
    ASSERT_TRUE(fragment->UpdateLoadedLayers(-1));
    ASSERT_TRUE(runtime->RunUntil([&] { return !fragment->gameObject()->activeSelf(); }, 10));
    ASSERT_TRUE(fragment->UpdateLoadedLayers(1));
    ASSERT_TRUE(runtime->RunUntil([&] { return fragment->gameObject()->activeSelf(); }, 10));
    // Well within the first routine's 150 ms.
    ASSERT_TRUE(RunUntilReported());
    Frames(30);
    // Two activations raise two loading events, but the elements must not double: two children
    // rather than four, and one reference per template.
    EXPECT_EQ(recorder->loading.size(), 2u);
    EXPECT_EQ(Children(fragment), 2);
    EXPECT_EQ(Refs(kBlock), 1u);
    EXPECT_EQ(Refs(kLamp), 1u);
}

// Unlike a fragment turned off between passes, one turned off in the middle of a pass finishes it.
// It reports the pending change first and its unloading after that, so the cell ends up unloaded.
TEST_F(MapFragmentTest, OffWhileAPassWaitsForATemplateReportsLoadedThenUnloaded) {
    ASSERT_TRUE(fragment->UpdateLoadedLayers(0));
    ASSERT_TRUE(RunUntilReported());
    ASSERT_TRUE(MapManager::IsFragmentLoaded({0, 0}));
    // The next pass has to load the lamp, slowly.
    Engine::Assets::SetLatency(500);
    ASSERT_TRUE(fragment->UpdateLoadedLayers(1));
    ASSERT_TRUE(runtime->RunUntil(
        [] { return Engine::Assets::System().IsLoading(MapFragment::ContentAddress(kLamp)); }, 30));
    ASSERT_TRUE(fragment->UpdateLoadedLayers(-1));
    // One second, twice the 500 ms the lamp takes, so the load ends well inside this wait.
    Frames(60);
    EXPECT_FALSE(fragment->updatingLayer()) << "the pending change was reported";
    EXPECT_FALSE(MapManager::IsFragmentLoaded({0, 0})) << "and then the fragment reported itself unloaded";
    ASSERT_NE(B(), nullptr) << "the pass finished";
    EXPECT_FALSE(B()->activeInHierarchy());
}

// A template that cannot be loaded disables the component, raises unloading and takes the cell out
// of the loaded set. From then on every layer asked for here is refused, -1 included.
TEST_F(MapFragmentTest, ATemplateThatFailsTurnsTheFragmentOffForGood) {
    // Far more failures than this test has frames, so a retry cannot happen to succeed.
    Engine::Assets::ScriptFailures(MapFragment::ContentAddress(kLamp), 1000);
    ASSERT_TRUE(fragment->UpdateLoadedLayers(1));
    ASSERT_TRUE(runtime->RunUntil([&] { return !fragment->enabled(); }, 120));
    EXPECT_EQ(recorder->unloading, (std::vector<Cell>{{0, 0}}));
    EXPECT_FALSE(MapManager::IsFragmentLoaded({0, 0}));
    EXPECT_FALSE(fragment->UpdateLoadedLayers(2)) << "a failed fragment takes no more layers";
    EXPECT_FALSE(fragment->UpdateLoadedLayers(-1));
    Frames(30);
    EXPECT_FALSE(fragment->enabled());
    EXPECT_EQ(Refs(kLamp), 0u);
}

// A path the catalogue does not know is not a load failure: the element stays empty, while the
// fragment places the rest, stays enabled and still reports itself loaded.
TEST_F(MapFragmentTest, ElementsMissingFromTheCatalogueAreSkipped) {
    // Changed before the first request, so no pass has read the old path yet.
    fragment->elementLayers[1].elements[0].prefabPath = "StreamTest/NoSuchThing";
    ASSERT_TRUE(fragment->UpdateLoadedLayers(1));
    ASSERT_TRUE(RunUntilReported());
    EXPECT_TRUE(fragment->enabled());
    EXPECT_NE(A(), nullptr);
    EXPECT_EQ(B(), nullptr);
    EXPECT_TRUE(MapManager::IsFragmentLoaded({0, 0}));
}

// The routine goes on making passes after its report, and a pass that finds an element's instance
// gone places it again.
TEST_F(MapFragmentTest, AnInstanceDestroyedElsewhereIsPlacedAgainWithItsReferenceRenewed) {
    ASSERT_TRUE(fragment->UpdateLoadedLayers(1));
    ASSERT_TRUE(RunUntilReported());
    Engine::Object::Destroy(B());
    Frames(20);
    ASSERT_NE(B(), nullptr);
    // One, not two: the destroyed lamp gave its reference back and the new one took its own.
    EXPECT_EQ(Refs(kLamp), 1u);
}

TEST_F(MapFragmentTest, TheSafeSpawnPositionIsTheFragmentsPositionPlusItsOffset) {
    fragment->transform()->SetPosition({100, 2, -100});
    // (100, 2, -100) plus the offset (44, 0.5, 0) that AddFragment sets.
    EXPECT_EQ(fragment->GetSafeSpawnPosition(), (Engine::Vector3{144, 2.5f, -100}));
    EXPECT_EQ(MapFragment::ContentAddress("City/Block_3"),
              "Assets/_Game/SceneContent/PrefabsOnScene/City/Block_3.prefab");
}

// The object goes while its routine still waits for the first pass, so nothing may be placed,
// counted or reported afterwards.
TEST_F(MapFragmentTest, ADestroyedFragmentRefusesLayersAndItsRoutineEnds) {
    ASSERT_TRUE(fragment->UpdateLoadedLayers(1));
    ASSERT_TRUE(runtime->RunUntil([&] { return fragment->gameObject()->activeSelf(); }, 10));
    // Taken before the destruction, because the state outlives the fragment and the fragment
    // pointer must not be used after it.
    auto state = fragment->layerState();
    Engine::Object::Destroy(fragment->gameObject());
    Frames(30);
    EXPECT_TRUE(state->objectDestroyed);
    // The overload that takes the state can be called without a living fragment; the destroyed
    // flag makes it refuse.
    EXPECT_FALSE(MapFragment::UpdateLoadedLayers(state, 2));
    EXPECT_FALSE(MapManager::IsFragmentLoaded({0, 0}));
    EXPECT_EQ(Refs(kBlock), 0u);
    EXPECT_EQ(Refs(kLamp), 0u);
}

}  // namespace
