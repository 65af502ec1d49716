/*
 * Exercises catalogue lookup and asset loading against small JSON files in a temporary folder.
 * SetUp only writes the files; Init starts the catalogue and waits for it, so a test can add files
 * or request a load before start-up. A request goes from key to catalogue entry to file read, and
 * its callback runs in a later frame, hence the frame stepping before results are checked. Read
 * counts show whether requests shared a read, and hold counts show how many releases an asset
 * still needs. Templates::Get uses the same catalogue but returns its result at once.
 */
#include "engine/assets/Assets.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <thread>

#include "engine/assets/AssetSystem.h"
#include "engine/assets/AssetTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Template.h"
#include "tests/support/TestRuntime.h"

using namespace Engine;

namespace {

// Must match the "prefix" of the second folder entry in SetUp; a key built from it also needs the
// ".prefab" suffix.
const std::string kCellPrefix = "Assets/_Game/SceneContent/PrefabsOnScene/";

class AssetsTestLabel : public Behaviour {
public:
    std::string text;
    AssetReference loot;
    // The names given here are the JSON keys: templates fill the fields through them and Serialize
    // writes them back under the same names.
    static void Reflect(Reflector<AssetsTestLabel>& r) {
        r.Field("text", &AssetsTestLabel::text).Field("loot", &AssetsTestLabel::loot);
    }
};

// A routine host that loads through the awaitable.
class AssetsTestLoader : public Behaviour {
public:
    Asset result;
    // Set after `result`, so a test that sees true can read the loaded asset.
    bool finished = false;
    // The key is taken by value because the routine suspends: its frame then owns the string,
    // while a reference to the caller's temporary would dangle by the time the routine resumes.
    Routine Load(std::string key) {
        result = co_await Assets::LoadAssetTask(key);
        finished = true;
    }
};

}  // namespace

// The string is the component's "type" in template JSON, as in Crate.json below.
TOLVARAN_COMPONENT(AssetsTestLabel, "AssetsTestLabel");

namespace {

// A catalogue in a temporary folder: a templates folder under two key schemes and one listed asset.
class AssetsTest : public TestSupport::RuntimeTest {
protected:
    // The base set-up comes first, then the files. The catalogue is not started here, because some
    // tests need to act before Init or without it.
    void SetUp() override {
        RuntimeTest::SetUp();
        // The templates folder is listed twice on purpose: templates/Props/Bench.json answers to
        // "Props/Bench" and to the prefixed key ending in "Props/Bench.prefab". "Gone" names a
        // file that is not written, for the failure case.
        Write("catalog.json", R"({
          "folders": [
            {"folder": "templates", "type": "GameObject"},
            {"folder": "templates", "type": "GameObject",
             "prefix": "Assets/_Game/SceneContent/PrefabsOnScene/", "suffix": ".prefab"}
          ],
          "assets": [
            {"key": "Intro", "file": "cutscenes/intro.json", "type": "GameObject"},
            {"key": "Gone", "file": "cutscenes/missing.json", "type": "GameObject"}
          ]
        })");
        Write(
            "templates/Crate.json",
            R"({"name": "Crate", "components": [{"type": "AssetsTestLabel", "text": "crate", "loot": "Coin"}]})");
        Write("templates/Props/Bench.json", R"({"name": "Bench"})");
        Write("templates/Parts/Wheel.json", R"({"name": "Wheel"})");
        // The child takes its content from another template by catalogue key and gets its own
        // name, "FL", by which the nesting test finds it.
        Write("templates/Cart.json",
              R"({"name": "Cart", "children": [{"template": "Parts/Wheel", "name": "FL"}]})");
        Write("cutscenes/intro.json", R"({"name": "Intro"})");
    }

    // Replaces an existing file, which the retry and unload tests rely on. The temporary stream
    // closes at the end of its statement, so the text is on disk before the caller goes on.
    void Write(const std::string& relative, const std::string& text) {
        auto path = dir.path() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    // Completion takes frames to arrive, so the runtime is stepped until the operation is done.
    // Done does not mean successful, hence the separate check.
    void Init() {
        auto op = Assets::InitializeAsync((dir.path() / "catalog.json").string());
        ASSERT_TRUE(runtime->RunUntil([&] { return op->isDone(); }, 10));
        ASSERT_TRUE(op->succeeded());
    }

    TestSupport::TempDir dir;
};

TEST_F(AssetsTest, CatalogueKnowsFolderKeysMapCellAddressesAndListedAssets) {
    Init();
    auto locator = Assets::ResourceLocator();
    ASSERT_NE(locator, nullptr);
    ResourceLocation bench, cell;
    ASSERT_TRUE(locator->Locate("Props/Bench", AssetTypes::GameObject, &bench));
    ASSERT_TRUE(locator->Locate(kCellPrefix + "Props/Bench.prefab", AssetTypes::GameObject, &cell));
    // Both key schemes must end at the same file.
    EXPECT_EQ(bench.path, cell.path);
    EXPECT_TRUE(Assets::Locate("Intro", AssetTypes::GameObject));
    EXPECT_TRUE(Assets::Locate("Intro", ""));
    // The key exists, but as a GameObject, so asking for another type finds nothing.
    EXPECT_FALSE(Assets::Locate("Intro", "AudioClip"));
    // Near misses are refused: a plain key has no file extension, and a prefixed key without its
    // suffix matches neither scheme.
    EXPECT_FALSE(Assets::Locate("Props/Bench.json", ""));
    EXPECT_FALSE(Assets::Locate(kCellPrefix + "Props/Bench", ""));
    // Joined to the folder, this path would reach the real Crate.json, yet a key that climbs out
    // of its folder is not accepted.
    EXPECT_FALSE(Assets::Locate("../templates/Crate", ""));
}

TEST_F(AssetsTest, MissingCatalogueCompletesUnsuccessfullyAndEveryLoadFails) {
    ScopedLogCapture log;
    auto op = Assets::InitializeAsync((dir.path() / "nothing.json").string());
    ASSERT_TRUE(runtime->RunUntil([&] { return op->isDone(); }, 10));
    EXPECT_FALSE(op->succeeded());
    EXPECT_TRUE(log.Contains("asset catalogue not found"));
    // The check inside the callback proves nothing if the callback is not run, so the call itself
    // is recorded too.
    bool called = false;
    Assets::LoadAssetAsync("Crate", [&](const Asset& a) {
        called = true;
        EXPECT_FALSE(a);
    });
    Frames(1);
    EXPECT_TRUE(called);
}

TEST_F(AssetsTest, TwoLoadsBeforeCompletionShareOneReadAndCallBackOnTheMainThreadInALaterFrame) {
    Init();
    const auto mainThread = std::this_thread::get_id();
    // The frame of the request is the baseline: both callbacks must arrive exactly one frame after
    // it.
    const int requestFrame = Time::frameCount();
    std::vector<Asset> got;
    std::vector<int> frames;
    for (int i = 0; i < 2; ++i) {
        Assets::LoadAssetAsync("Crate", [&](const Asset& a) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            got.push_back(a);
            frames.push_back(Time::frameCount());
        });
    }
    // Nothing is delivered inside LoadAssetAsync itself, so a caller can finish its own set-up
    // before the callback runs.
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(Assets::System().IsLoading("Crate"));
    Frames(1);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(frames, (std::vector<int>{requestFrame + 1, requestFrame + 1}));
    EXPECT_EQ(Assets::ReadCount("Crate"), 1);
    ASSERT_TRUE(got[0].Is<Template>());
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(got[0].As<Template>()->root()["name"], "Crate");
    // Holds count requests, not reads: two requests shared one read and left two holds.
    EXPECT_EQ(Assets::HoldCount("Crate"), 2);

    // A loaded key is answered from memory, still in a later frame.
    Asset third;
    Assets::LoadAssetAsync("Crate", [&](const Asset& a) { third = a; });
    EXPECT_FALSE(third);
    Frames(1);
    EXPECT_EQ(third, got[0]);
    EXPECT_EQ(Assets::ReadCount("Crate"), 1);
    EXPECT_EQ(Assets::HoldCount("Crate"), 3);
}

TEST_F(AssetsTest, HoldsReleaseAtZeroAndTheNextLoadReadsAgain) {
    Init();
    // An empty callback is allowed, and the load still takes a hold.
    Assets::LoadAssetAsync("Crate", {});
    Assets::LoadAssetAsync("Crate", {});
    Frames(1);
    ASSERT_EQ(Assets::HoldCount("Crate"), 2);
    // Two holds need two releases: the first goes from 2 to 1 and keeps the asset, the second
    // reaches 0 and drops it.
    EXPECT_TRUE(Assets::Release("Crate"));
    EXPECT_TRUE(Assets::IsLoaded("Crate"));
    EXPECT_TRUE(Assets::Release("Crate"));
    EXPECT_FALSE(Assets::IsLoaded("Crate"));

    ScopedLogCapture log;
    // A release without a hold returns false and logs, rather than taking the count below zero.
    EXPECT_FALSE(Assets::Release("Crate"));
    EXPECT_TRUE(log.Contains("not held"));

    Assets::LoadAssetAsync("Crate", {});
    Frames(1);
    // The read count runs on across the unload, so the second read makes it 2, while the hold
    // count starts again at 1.
    EXPECT_EQ(Assets::ReadCount("Crate"), 2);
    EXPECT_EQ(Assets::HoldCount("Crate"), 1);
}

struct FailureCase {
    const char* name;
    // Also serves as the test's name suffix, so keys here must be unique and made of letters,
    // digits or underscores, as GoogleTest requires.
    std::string key;
    std::string logText;
};

class AssetFailureTest : public AssetsTest, public ::testing::WithParamInterface<FailureCase> {};

// Every failure completes with an empty asset, a log line and no hold, and leaves the key free to retry.
TEST_P(AssetFailureTest, CompletesEmptyWithALogLineAndHoldsNothing) {
    Init();
    const FailureCase& c = GetParam();
    ScopedLogCapture log;
    bool called = false;
    // Starts as a non-empty asset so that an empty `got` afterwards can only have come from the
    // callback.
    Asset got = Asset(std::make_shared<int>(1), "Marker");
    auto load = [&] {
        // Reset for each attempt, or the second round would pass on the first round's call.
        called = false;
        Assets::LoadAssetAsync(c.key, [&](const Asset& a) {
            called = true;
            got = a;
        });
    };
    load();
    Frames(1);
    EXPECT_TRUE(called);
    EXPECT_FALSE(got);
    EXPECT_TRUE(log.Contains(c.logText)) << c.name;
    EXPECT_FALSE(Assets::IsLoaded(c.key));
    EXPECT_EQ(Assets::HoldCount(c.key), 0);
    EXPECT_FALSE(Assets::System().IsLoading(c.key));
    // Asking again makes a fresh attempt, which fails the same way.
    log.sink().Clear();
    load();
    Frames(1);
    EXPECT_TRUE(called);
    EXPECT_TRUE(log.Contains(c.logText));
}

// The two cases fail at different stages: "NoSuchThing" has no catalogue entry, while "Gone" has
// one and fails when its file is opened.
INSTANTIATE_TEST_SUITE_P(Cases, AssetFailureTest,
                         ::testing::Values(FailureCase{"missing key", "NoSuchThing",
                                                       "not in the asset catalogue"},
                                           FailureCase{"listed file missing", "Gone", "file not found"}),
                         [](const auto& info) { return std::string(info.param.key); });

TEST_F(AssetsTest, ParseFailureIsNotCachedAndARetryReadsTheMendedFile) {
    Write("templates/Broken.json", "{ not json");
    Init();
    ScopedLogCapture log;
    Asset got;
    bool called = false;
    Assets::LoadAssetAsync("Broken", [&](const Asset& a) {
        called = true;
        got = a;
    });
    Frames(1);
    ASSERT_TRUE(called);
    EXPECT_FALSE(got);
    EXPECT_TRUE(log.Contains("Asset 'Broken' could not be loaded"));
    EXPECT_TRUE(log.Contains("not valid JSON"));

    // The file is mended without starting the catalogue again; the retry must go back to disk and
    // not to a remembered failure.
    Write("templates/Broken.json", R"({"name": "Mended"})");
    Assets::LoadAssetAsync("Broken", [&](const Asset& a) { got = a; });
    Frames(1);
    ASSERT_TRUE(got.Is<Template>());
    EXPECT_EQ(got.As<Template>()->root()["name"], "Mended");
    // The failed read counts as well: one broken, one mended.
    EXPECT_EQ(Assets::ReadCount("Broken"), 2);
}

TEST_F(AssetsTest, ScriptedFailuresFailTheNextReadsThenLoadsSucceed) {
    Init();
    ScopedLogCapture log;
    // The 2 counts reads, not requests. The first two loads share failing read one, the third load
    // is failing read two, and the fourth succeeds, giving false, false, false, true.
    Assets::ScriptFailures("Crate", 2);
    std::vector<bool> results;
    auto load = [&] { Assets::LoadAssetAsync("Crate", [&](const Asset& a) { results.push_back(bool(a)); }); };
    // Two waiters of one failing read both see the failure.
    load();
    load();
    Frames(1);
    load();
    Frames(1);
    load();
    Frames(1);
    EXPECT_EQ(results, (std::vector<bool>{false, false, false, true}));
    // One log line per failed read, although three callbacks saw a failure.
    EXPECT_EQ(log.sink().Count("scripted failure"), 2);
    EXPECT_EQ(Assets::HoldCount("Crate"), 1);
}

TEST_F(AssetsTest, LatencyDelaysCompletionByRealTime) {
    Init();
    // The latency is in milliseconds: the load is still open after 0.45 s and complete by 0.55 s.
    Assets::SetLatency(500);
    bool done = false;
    Assets::LoadAssetAsync("Crate", [&](const Asset& a) { done = bool(a); });
    RunSeconds(0.45);
    EXPECT_FALSE(done);
    RunSeconds(0.1);
    EXPECT_TRUE(done);
}

TEST_F(AssetsTest, ThrowingCallbackDoesNotStopTheOtherWaiters) {
    Init();
    ScopedLogCapture log;
    int called = 0;
    Assets::LoadAssetAsync("Crate", [&](const Asset&) {
        ++called;
        throw std::runtime_error("boom");
    });
    Assets::LoadAssetAsync("Crate", [&](const Asset& a) { called += a ? 10 : 0; });
    Frames(1);
    // 1 from the callback that throws plus 10 from the one that receives a valid asset. The
    // exception is logged and costs neither request its hold.
    EXPECT_EQ(called, 11);
    EXPECT_TRUE(log.Contains("boom"));
    EXPECT_EQ(Assets::HoldCount("Crate"), 2);
}

TEST_F(AssetsTest, LoadsAskedForDuringStartUpWaitForTheCatalogue) {
    // Init is not used because it would wait; here the load has to be requested while the
    // catalogue is still starting.
    auto op = Assets::InitializeAsync((dir.path() / "catalog.json").string());
    Asset got;
    Assets::LoadAssetAsync(kCellPrefix + "Props/Bench.prefab", [&](const Asset& a) { got = a; });
    ASSERT_TRUE(runtime->RunUntil([&] { return bool(got); }, 10));
    EXPECT_TRUE(op->succeeded());
    EXPECT_EQ(got.As<Template>()->root()["name"], "Bench");
}

TEST_F(AssetsTest, LoadBeforeAnyStartUpFailsWithALogLine) {
    ScopedLogCapture log;
    bool called = false;
    // Becomes true only if the callback runs and its asset is empty.
    Assets::LoadAssetAsync("Crate", [&](const Asset& a) { called = !a; });
    Frames(1);
    EXPECT_TRUE(called);
    EXPECT_TRUE(log.Contains("before the asset catalogue was initialised"));
}

TEST_F(AssetsTest, RoutineAwaitsTheLoadAndReferenceFieldsCarryTheRuntimeKey) {
    Init();
    auto* loader = GameObject::Create("Loader")->AddComponent<AssetsTestLoader>();
    loader->StartRoutine(loader->Load("Crate"));
    // The routine is suspended at its co_await, since the load completes in a later frame.
    EXPECT_FALSE(loader->finished);
    runtime->RunUntil([&] { return loader->finished; }, 5);
    ASSERT_TRUE(loader->finished);
    auto tpl = loader->result.As<Template>();
    ASSERT_NE(tpl, nullptr);
    GameObject* crate = Instantiate(*tpl);
    auto* label = crate->GetComponent<AssetsTestLabel>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "crate");
    // No "Coin" file exists in this catalogue, so a valid key says nothing about whether the asset
    // can be found.
    EXPECT_TRUE(label->loot.RuntimeKeyIsValid());
    EXPECT_EQ(label->loot.RuntimeKey(), "Coin");
    EXPECT_EQ(Serialize(crate)["components"][0]["loot"], "Coin");

    Asset byReference;
    Assets::LoadAssetAsync(AssetReference("Intro"), [&](const Asset& a) { byReference = a; });
    Frames(1);
    EXPECT_EQ(byReference.As<Template>()->root()["name"], "Intro");
}

TEST_F(AssetsTest, NestedTemplatesResolveThroughTheCatalogue) {
    Init();
    auto cart = Templates::Get("Cart");
    ASSERT_NE(cart, nullptr);
    GameObject* go = Instantiate(*cart);
    ASSERT_NE(go, nullptr);
    EXPECT_NE(go->transform()->Find("FL"), nullptr);

    ScopedLogCapture log;
    EXPECT_EQ(Templates::Get("NoSuchThing"), nullptr);
    EXPECT_TRUE(log.Contains("not in the asset catalogue"));
}

TEST_F(AssetsTest, UnloadUnusedAssetsDropsTemplatesReadOnTheSpot) {
    Init();
    auto before = Templates::Get("Parts/Wheel");
    ASSERT_NE(before, nullptr);
    // A second Get returns the same template object without a new one being built.
    EXPECT_EQ(Templates::Get("Parts/Wheel"), before);
    Write("templates/Parts/Wheel.json", R"({"name": "Wheel2"})");
    // The file has already changed on disk, but only dropping the cached template makes the next
    // Get read it.
    Assets::UnloadUnusedAssets();
    auto after = Templates::Get("Parts/Wheel");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->root()["name"], "Wheel2");
}

TEST(AssetsContent, TheGameCatalogueReads) {
    // No fixture supplies a runtime here, so the test makes its own before starting the catalogue
    // at its default path.
    Runtime runtime;
    auto op = Assets::InitializeAsync();
    ASSERT_TRUE(runtime.RunUntil([&] { return op->isDone(); }, 10));
    EXPECT_TRUE(op->succeeded());
}

}  // namespace
