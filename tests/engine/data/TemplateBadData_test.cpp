/*
 * Feeds malformed scene JSON and unsuitable content paths to the loaders and checks that they log
 * and carry on instead of throwing. The parameterised test puts one broken object in front of a
 * good one, loads both into a scene and expects a single error line plus the good object. The
 * other tests cover an unknown layer name, which does not cost the object its place, and paths
 * that would leave the content folder, which come back as an empty string.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/data/Template.h"
#include "tests/support/TestRuntime.h"

namespace {

using Engine::Json;

// One row of the table: the label becomes the test's name, so it must be unique and made of
// letters and digits, as GoogleTest demands.
struct BadScene {
    const char* label;
    const char* json;
    const char* logged;  // what the one error line must name
};

class SceneWithBadFields : public TestSupport::RuntimeTest, public ::testing::WithParamInterface<BadScene> {};

// A wrongly typed field is one error line naming the file, the object and the field; the bad object is
// skipped and the good one beside it is still built.
TEST_P(SceneWithBadFields, SkipsTheBadObjectWithOneLine) {
    Engine::Scene* scene = Engine::SceneManager::GetActiveScene();
    // There may be no active scene yet; creating an object yields one to load into.
    if (!scene) scene = Engine::GameObject::Create("seed")->scene();
    scene->path = "scenes/Bad.json";
    Json doc = Json::parse(GetParam().json);
    // Appended after the broken entry, so that one keeps index 0 and the expected messages can say
    // objects[0]. It also shows that loading goes on past the failure.
    doc["objects"].push_back({{"name", "Good"}});
    Engine::ScopedLogCapture log;
    bool ok = false;
    EXPECT_NO_THROW(ok = Engine::LoadSceneContent(doc, *scene));
    // A skipped object does not make the whole load fail, so the result is still true.
    EXPECT_TRUE(ok);
    EXPECT_TRUE(log.Contains("'scenes/Bad.json': " + std::string(GetParam().logged))) << GetParam().json;
    // Counting lines that hold the path catches a second report of the same mistake, which the
    // check above would let through.
    EXPECT_EQ(log.sink().Count("scenes/Bad.json"), 1);
    EXPECT_NE(Engine::GameObject::Find("Good"), nullptr);
}

// Some rows give only the start of the message, down to the field name, which leaves the rest of
// the wording free to change. The BadChild row shows that nested entries are reported by their
// full index path.
INSTANTIATE_TEST_SUITE_P(
    Snippets, SceneWithBadFields,
    ::testing::Values(
        BadScene{"TagList", R"({"objects":[{"tag":[1]}]})", "objects[0]: \"tag\" must be a string"},
        BadScene{"LayerNotAName", R"({"objects":[{"layer":{"x":1}}]})", "objects[0]: \"layer\""},
        BadScene{"NumberObject", R"({"objects":[5]})", "objects[0] must be an object"},
        BadScene{"NameNumber", R"({"objects":[{"name":7}]})", "objects[0]: \"name\""},
        BadScene{"ActiveText", R"({"objects":[{"active":"no"}]})", "objects[0]: \"active\""},
        BadScene{"ChildrenObject", R"({"objects":[{"children":{"a":1}}]})",
                 "objects[0]: \"children\" must be a list"},
        BadScene{"BadChild", R"({"objects":[{"name":"P","children":[[]]}]})",
                 "objects[0].children[0] must be an object"},
        BadScene{"ComponentTypeNumber", R"({"objects":[{"components":[{"type":3}]}]})",
                 "objects[0].components[0]: \"type\" must be a string; component skipped"},
        BadScene{"PositionText", R"({"objects":[{"position":"up"}]})", "objects[0]: \"position\""}),
    [](const auto& info) { return std::string(info.param.label); });

class BadDataTest : public TestSupport::RuntimeTest {};

TEST_F(BadDataTest, AnUnknownLayerNameIsLoggedAndTheObjectKept) {
    Engine::Scene* scene = Engine::SceneManager::GetActiveScene();
    if (!scene) scene = Engine::GameObject::Create("seed")->scene();
    Engine::ScopedLogCapture log;
    // The layer here has the right type but an unknown name, so unlike the wrongly typed rows
    // above the object is still built.
    EXPECT_TRUE(Engine::LoadSceneContent(Json::parse(R"({"objects":[{"name":"L","layer":"x"}]})"), *scene));
    EXPECT_TRUE(log.Contains("Unknown layer 'x'"));
    EXPECT_NE(Engine::GameObject::Find("L"), nullptr);
}

TEST_F(BadDataTest, ContentPathsStayInsideTheContentFolder) {
    Engine::ScopedLogCapture log;
    // What counts is the depth reached, not whether ".." appears: "a/../../b" goes down one, back
    // to the root and then one above it, so it is refused. "templates/../catalog.json" only gets
    // back to the root and is accepted below.
    for (const char* bad : {"/etc/passwd", "../secret.json", "templates/../../x.json", "a/../../b"}) {
        EXPECT_EQ(Engine::ContentPath(bad), "") << bad;
        EXPECT_TRUE(log.Contains("Content path '" + std::string(bad) + "' refused")) << bad;
    }
    EXPECT_NE(Engine::ContentPath("templates/../catalog.json"), "");
    EXPECT_NE(Engine::ContentPath("catalog.json"), "");
    // Loaders built on it fail as for a missing file.
    EXPECT_EQ(Engine::Templates::Get("../../../../etc/passwd"), nullptr);
    // The same rules hold for a root given by the caller; an accepted path is simply joined to it.
    EXPECT_EQ(Engine::ContentPathUnder("/data/pack", "../other/x.png"), "");
    EXPECT_EQ(Engine::ContentPathUnder("/data/pack", "/abs/x.png"), "");
    EXPECT_EQ(Engine::ContentPathUnder("/data/pack", "sub/x.png"), "/data/pack/sub/x.png");
}

}  // namespace
