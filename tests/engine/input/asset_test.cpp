/*
 * Checks how input action assets are built from JSON text or files, how control paths parse, and
 * how a live action set is replaced. The loading tests hand the loader a document with known
 * faults, then compare three results: the asset that survived, the error list filled through the
 * out-parameter, and the captured log. The last test runs on the input fixture instead, where a
 * key event is queued first and a frame then delivers it to the action callbacks.
 */
#include <gmock/gmock.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/input/InputActionAsset.h"
#include "tests/engine/input/InputTestSupport.h"

using namespace Engine;
using ::testing::HasSubstr;

namespace {

TEST(InputActionAsset, FaultyEntriesAreReportedAndTheRestLoads) {
    ScopedLogCapture log;
    std::vector<std::string> errors;
    // Map "a" mixes one good binding with two bad ones, then repeats an action name, gives two
    // unusable types and omits a name. A fault drops just the faulty entry: "a/ok" keeps
    // "keyboard/x", and "b/v" keeps "mouse/delta" although the number 3 beside it is refused.
    auto asset = InputActionAsset::FromJson(nlohmann::json::parse(R"({"maps":[
        {"name":"a","actions":[
            {"name":"ok","type":"button","bindings":["keyboard/x","keyboard/nokey",
                {"composite":"2DVector","up":"keyboard/w","down":"keyboard/s","left":"keyboard/a"}]},
            {"name":"ok","type":"button"},
            {"name":"strange","type":"axis"},
            {"name":"typed","type":7},
            {"type":"button"}]},
        {"name":"a","actions":[]},
        {"name":"b","actions":[{"name":"v","type":"value","bindings":["mouse/delta",3]}]}]})"),
                                            "test", &errors);
    ASSERT_NE(asset->FindAction("a/ok"), nullptr);
    EXPECT_EQ(asset->FindAction("a/ok")->bindings().size(), 1u);
    EXPECT_EQ(asset->FindMap("a")->actions().size(), 1u);
    // A bare action name is looked up across the maps, while "b/v" names its map explicitly. Both
    // forms must find the action.
    ASSERT_NE(asset->FindAction("v"), nullptr);
    EXPECT_EQ(asset->FindAction("b/v")->bindings().size(), 1u);
    EXPECT_EQ(asset->maps().size(), 2u);

    // The order matters, because the loop below pairs errors by index: problems are reported in
    // document order, bindings before the next action and actions before the next map.
    const std::vector<std::string> expected = {"keyboard/nokey",
                                               "no \"right\" part",
                                               "defined twice",
                                               "\"button\" or \"value\"",
                                               "\"button\" or \"value\"",
                                               "needs a name",
                                               "map \"a\" is defined twice",
                                               "a binding is a control path"};
    // This has to be a fatal assertion, since a shorter error list would be indexed past its end
    // in the loop.
    ASSERT_EQ(errors.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_THAT(errors[i], HasSubstr(expected[i]));
    EXPECT_EQ(log.sink().Entries().size(), expected.size());
}

TEST(InputActionAsset, AMapCanStartSwitchedOff) {
    ScopedLogCapture log;
    std::vector<std::string> errors;
    auto asset = InputActionAsset::FromJson(nlohmann::json::parse(R"({"maps":[
        {"name":"off","enabled":false,"actions":[{"name":"a","type":"button","bindings":["keyboard/x"]}]},
        {"name":"on","enabled":true,"actions":[]},
        {"name":"odd","enabled":"no","actions":[]}]})"),
                                            "test", &errors);
    ASSERT_EQ(asset->maps().size(), 3u);
    EXPECT_FALSE(asset->FindMap("off")->enabled());
    // An action in a map that is off reports Disabled, and enabling the map later moves it to
    // Waiting without a reload.
    EXPECT_EQ(asset->FindAction("off/a")->phase(), InputActionPhase::Disabled);
    EXPECT_TRUE(asset->FindMap("on")->enabled());
    // A flag that is not true or false is reported and the map starts on, as without one.
    EXPECT_TRUE(asset->FindMap("odd")->enabled());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("\"enabled\" must be true or false"));
    asset->FindMap("off")->Enable();
    EXPECT_EQ(asset->FindAction("off/a")->phase(), InputActionPhase::Waiting);
}

TEST(InputActionAsset, MissingOrBrokenFilesGiveAnEmptyAsset) {
    ScopedLogCapture log;
    TestSupport::TempDir dir;
    const std::string broken = dir.str() + "/broken.json";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // LoadFile opens the path.
    std::ofstream(broken) << "{\"maps\": [";
    for (const std::string& path : {dir.str() + "/missing.json", broken}) {
        std::vector<std::string> errors;
        auto asset = InputActionAsset::LoadFile(path, &errors);
        EXPECT_TRUE(asset->maps().empty());
        EXPECT_EQ(errors.size(), 1u);
    }
    EXPECT_EQ(log.sink().Entries().size(), 2u);
}

TEST(InputControl, PathsRoundTrip) {
    for (const char* path :
         {"keyboard/w", "keyboard/leftShift", "keyboard/0", "keyboard/f12", "gamepad/rightTrigger",
          "gamepad/buttonNorth", "mouse/delta", "touchscreen/delta"}) {
        auto c = InputControl::Parse(path);
        ASSERT_TRUE(c) << path;
        EXPECT_EQ(c->Path(), path);
    }
    for (const char* bad : {"keyboard", "keyboard/", "joystick/x", "gamepad/w", "/w"})
        EXPECT_FALSE(InputControl::Parse(bad)) << bad;
    // SDL numbers the digit row 1 to 9 and then 0, so a code computed as an offset from the
    // character '0' would be wrong for these keys.
    EXPECT_EQ(InputControl::Parse("keyboard/0")->code, SDL_SCANCODE_0);
    EXPECT_EQ(InputControl::Parse("keyboard/1")->code, SDL_SCANCODE_1);
}

class SwapTest : public InputTest::Fixture {};

TEST_F(SwapTest, ReplacingTheActionsFromACallbackWaitsForTheEndOfThePass) {
    auto replacement = nlohmann::json::parse(
        R"({"maps":[{"name":"m","actions":[{"name":"jump","type":"button","bindings":["keyboard/j"]}]}]})");
    bool swapped = false;
    input->FindAction("jump")->started.Connect([&](const InputAction::CallbackContext&) {
        // This replaces the asset that owns the action now being signalled. The swap has to wait
        // until the pass ends, or the running callback would lose the action beneath it.
        input->SetActions(InputActionAsset::FromJson(replacement, "replacement"));
        swapped = true;
    });
    Key(SDL_SCANCODE_SPACE, true);
    Frames(1);
    ASSERT_TRUE(swapped);
    ASSERT_NE(input->FindAction("m/jump"), nullptr);
    InputTest::Recorder rec(input->FindAction("jump"));
    Key(SDL_SCANCODE_J, true);
    Frames(1);
    // One press of the newly bound key yields two calls, started and performed, which shows that
    // the new asset receives input.
    EXPECT_EQ(rec.calls.size(), 2u);
}

}  // namespace
