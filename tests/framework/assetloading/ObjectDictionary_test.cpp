/*
 * Follows an object name through the dictionary to a catalogue key, a loaded template and finally
 * copies in the scene. The dictionary is static and filled by the first component of its kind,
 * which SetUp creates from a template. A loaded template is given a tracker holding the object's
 * name, so copies made from it carry that name and can give their reference back when destroyed.
 * The spawn command sits on top and places such a copy in front of the camera.
 */
#include "framework/assetloading/ObjectDictionary.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/data/Template.h"
#include "framework/assetloading/AssetManager.h"
#include "framework/assetloading/ObjectTracker.h"
#include "framework/assetloading/SpawnObjectCommand.h"
#include "framework/logs/CommandConsole.h"
#include "tests/framework/assetloading/AssetLoadingFixture.h"

using Keltra::AssetLoading::AssetManager;

namespace {

class ObjectDictionaryTest : public AssetLoadingTests::AssetLoadingTest {
protected:
    void SetUp() override {
        // Must come first: it creates the runtime and reads the catalogue that the names below
        // refer to.
        AssetLoadingTest::SetUp();
        // A dictionary as a scene would author it.
        auto tpl = Engine::Template::FromJson(Engine::Json::parse(R"({
            "name": "Dictionary",
            "components": [{"type": "ObjectDictionary", "preDefinedObjects": [
                {"name": "crate", "prefabAsset": "Crate"},
                {"name": "barrel", "prefabAsset": "Barrel"},
                {"name": "ghost", "prefabAsset": "NotInTheCatalogue"},
                {"name": "crate", "prefabAsset": "Barrel"}]}]})"));
        // Creating the object fills the static dictionary. "ghost" has a key outside the catalogue
        // and "crate" is listed twice, and the tests use both.
        dictionaryObject = Engine::Instantiate(*tpl);
    }

    // Loads by name and waits for the answer.
    std::shared_ptr<Engine::Template> LoadByName(const std::string& name) {
        // Both locals are written by the callback, so the wait below has to finish before they go
        // out of scope. The result stays null if no answer comes.
        std::shared_ptr<Engine::Template> got;
        bool answered = false;
        EXPECT_TRUE(ObjectDictionary::LoadGetObject(name, [&](std::shared_ptr<Engine::Template> t) {
            answered = true;
            got = std::move(t);
        }));
        EXPECT_TRUE(runtime->RunUntil([&] { return answered; }, 20));
        return got;
    }

    Engine::GameObject* dictionaryObject = nullptr;
};

TEST_F(ObjectDictionaryTest, FirstDictionaryFillsTheNamesInOrderAndALaterOneRemovesItself) {
    ASSERT_NE(ObjectDictionary::instance(), nullptr);
    EXPECT_EQ(ObjectDictionary::instance()->gameObject(), dictionaryObject);
    EXPECT_TRUE(ObjectDictionary::HasObject("crate"));
    EXPECT_TRUE(ObjectDictionary::HasObject("barrel"));
    // The first entry for "crate" wins; the later one pointing to Barrel is ignored.
    EXPECT_EQ(ObjectDictionary::objectDictionary().at("crate").RuntimeKey(), "Crate");
    EXPECT_FALSE(ObjectDictionary::AddObject("crate", Engine::AssetReference("Barrel")));
    // Only names must be unique. Two names may share the key "Crate".
    EXPECT_TRUE(ObjectDictionary::AddObject("box", Engine::AssetReference("Crate")));

    Engine::GameObject* second = Engine::GameObject::Create("Second");
    // A handle turns false once its object is destroyed, which a raw pointer couldn't tell.
    Engine::Handle<Engine::GameObject> secondHandle(second);
    second->AddComponent<ObjectDictionary>();
    // One frame lets the removal take effect, and the first dictionary stays the current one.
    Frames(1);
    EXPECT_FALSE(secondHandle);
    EXPECT_EQ(ObjectDictionary::instance()->gameObject(), dictionaryObject);
}

TEST_F(ObjectDictionaryTest, UnknownNamesAndKeysOutsideTheCatalogueReturnFalseWithoutCallingBack) {
    bool called = false;
    // "nobody" isn't in the dictionary at all, while "ghost" is listed but its key isn't in the
    // catalogue. The return value is the only answer in both cases.
    EXPECT_FALSE(ObjectDictionary::LoadGetObject("nobody", [&](auto) { called = true; }));
    EXPECT_FALSE(ObjectDictionary::LoadGetObject("ghost", [&](auto) { called = true; }));
    // Ten frames give a callback that was wrongly queued the time to show up.
    Frames(10);
    EXPECT_FALSE(called);
}

TEST_F(ObjectDictionaryTest, ALoadedTemplateCarriesATrackerWithItsNameIntoEveryCopy) {
    auto tpl = LoadByName("crate");
    ASSERT_NE(tpl, nullptr);
    Engine::GameObject* copy = Engine::Instantiate(*tpl);
    auto* tracker = copy->GetComponent<ObjectTracker>();
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(tracker->objectKey, "crate");
    // The template in the asset manager is the one that changed.
    std::shared_ptr<Engine::Template> kept;
    ASSERT_TRUE(AssetManager::GetAsset("Crate", kept));
    EXPECT_EQ(kept, tpl);

    // A template that has a tracker already keeps just the one, now named.
    auto barrel = LoadByName("barrel");
    ASSERT_NE(barrel, nullptr);
    Engine::GameObject* b = Engine::Instantiate(*barrel);
    // Barrel's file already lists a tracker, so adding another without looking would give two
    // here.
    ASSERT_EQ(b->GetComponents<ObjectTracker>().size(), 1u);
    EXPECT_EQ(b->GetComponent<ObjectTracker>()->objectKey, "barrel");
}

TEST_F(ObjectDictionaryTest, ALoadedNameAnswersAtOnceWithAReferenceAndDestroyedCopiesGiveItBack) {
    ASSERT_NE(LoadByName("crate"), nullptr);
    // The first answer comes from the load, which takes no reference even though it hands over the
    // template.
    EXPECT_EQ(AssetManager::ReferenceCount("Crate"), 0u);

    std::shared_ptr<Engine::Template> now;
    // No frame runs before the result is checked, so a loaded name must call back inside the call.
    // This way does take a reference, to be given back by a copy's tracker.
    ASSERT_TRUE(ObjectDictionary::LoadGetObject("crate", [&](auto t) { now = t; }));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(AssetManager::ReferenceCount("Crate"), 1u);

    Engine::GameObject* copy = Engine::Instantiate(*now);
    Engine::Object::Destroy(copy);
    Frames(1);
    // Destroying the one copy gave back the only reference, and that unloaded the asset.
    EXPECT_FALSE(AssetManager::IsAssetLoaded("Crate"));

    // A copy destroyed after its template has gone is ignored.
    Engine::ScopedLogCapture log;
    // The local pointer keeps the template alive after the manager dropped it, so another copy can
    // still be made. Its tracker finds no asset to give back to and must not log a warning.
    Engine::Object::Destroy(Engine::Instantiate(*now));
    Frames(1);
    EXPECT_FALSE(log.Contains("[AssetManager]"));
}

TEST_F(ObjectDictionaryTest, SpawnPlacesACopyTenUnitsBeforeTheCameraFacingItsRight) {
    Engine::GameObject* camera = Engine::GameObject::Create("Camera");
    camera->tag = "MainCamera";
    // The camera stands at (1, 2, 3). Turned to face +X, ten units ahead of it is (11, 2, 3).
    camera->transform()->SetPositionAndRotation({1, 2, 3}, Engine::Quaternion::Euler(0, 90, 0));

    // Registers the command with the console, so it has to run before the text is processed.
    SpawnObjectCommand::Init();
    Keltra::Commands::CommandConsole::ProcessCommand("spawn crate");
    // The first spawn has to load the template, so the copy appears some frames later.
    ASSERT_TRUE(runtime->RunUntil([] { return Engine::GameObject::Find("Crate") != nullptr; }, 20));
    Engine::Transform* spawned = Engine::GameObject::Find("Crate")->transform();
    // Yaw 90: forward is +X, right is -Z.
    EXPECT_NEAR((spawned->position() - Engine::Vector3(11, 2, 3)).magnitude(), 0.0f, 1e-4f);
    EXPECT_NEAR((spawned->forward() - Engine::Vector3(0, 0, -1)).magnitude(), 0.0f, 1e-4f);
    EXPECT_EQ(spawned->gameObject()->GetComponent<ObjectTracker>()->objectKey, "crate");

    // Once loaded, the next spawn places its copy at once.
    SpawnObjectCommand::OnSpawnObject({"crate"});
    int crates = 0;
    // Counts without running a frame after the second spawn, so that copy must already be in the
    // scene.
    for (Engine::GameObject* root : Engine::SceneManager::GetActiveScene()->GetRootGameObjects())
        crates += root->name == "Crate";
    EXPECT_EQ(crates, 2);
}

TEST_F(ObjectDictionaryTest, SpawnWithoutAKnownNameOrACameraPlacesNothing) {
    Engine::ScopedLogCapture log;
    // Tries a missing argument, an unknown name and then a known name with no camera in the scene.
    SpawnObjectCommand::OnSpawnObject({});
    SpawnObjectCommand::OnSpawnObject({"nobody"});
    EXPECT_TRUE(log.Contains("no object named 'nobody'"));
    SpawnObjectCommand::OnSpawnObject({"crate"});
    // Twenty frames leave time for the load to finish, so a copy placed late would be found.
    Frames(20);
    EXPECT_EQ(Engine::GameObject::Find("Crate"), nullptr);
    EXPECT_TRUE(log.Contains("no camera"));
}

}  // namespace
