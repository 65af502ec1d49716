/*
 * Checks a component that passes culling settings to the camera of whatever gets possessed. Its
 * list of layer names and distances becomes a table indexed by layer, and the culling mask of the
 * first camera it meets is remembered and given to the later ones. The tests raise
 * PossessedControllable directly, so no real possession takes place. Layers must be named before
 * the component starts, because it looks them up by name.
 */
#include "gameflow/graphics/CameraSettingsManager.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/Camera.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "tests/gameflow/FakeControllable.h"
#include "tests/support/TestRuntime.h"

using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Graphics::CameraSettingsManager;

namespace {

// Both slots lie well away from the list positions 0 to 2, so a distance stored by its place in
// the list would be noticed.
constexpr int kBuildingsLayer = 20;
constexpr int kFoliageLayer = 21;

class CameraSettingsManagerTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Engine::LayerMask::SetLayerName(kBuildingsLayer, "Buildings");
        Engine::LayerMask::SetLayerName(kFoliageLayer, "Foliage");
        manager = Engine::GameObject::Create("CameraSettings")->AddComponent<CameraSettingsManager>();
        // Filled in before the first frame, in which the component starts. NoSuchLayer matches no
        // named layer, so its entry has to be skipped without disturbing the Foliage entry after
        // it.
        manager->layersWithCullDistances = {{"Buildings", 400.0f}, {"NoSuchLayer", 9.0f}, {"Foliage", 80.0f}};
        Frames(1);
    }
    void TearDown() override {
        // Layer names are static and outlast the fixture, so both are reset here.
        Engine::LayerMask::SetLayerName(kBuildingsLayer, "");
        Engine::LayerMask::SetLayerName(kFoliageLayer, "");
        RuntimeTest::TearDown();
    }
    static void Possess(IControllable* controllable) {
        EventSystem::CallEvent(GameEvent::PossessedControllable, EventArgs<IControllable*>(controllable));
    }

    CameraSettingsManager* manager = nullptr;
};

TEST_F(CameraSettingsManagerTest, StartPutsKnownLayersDistancesInTheirSlots) {
    for (int layer = 0; layer < 32; ++layer) {
        // Only slots 20 and 21 may be set; the 9 given for the unknown layer must not turn up in
        // any of the 32.
        float expected = layer == kBuildingsLayer ? 400.0f : layer == kFoliageLayer ? 80.0f : 0.0f;
        EXPECT_EQ(manager->layerCullDistances[layer], expected) << "layer " << layer;
    }
}

TEST_F(CameraSettingsManagerTest, EveryPossessedCameraGetsTheFirstCamerasMaskAndTheDistances) {
    auto* character = GameflowTest::FakeControllable::Create("Character");
    auto* car = GameflowTest::FakeControllable::Create<GameflowTest::FakeVehicle>("Car");
    character->camera->cullingMask = 0x0F0F;
    // All 32 bits are set, unlike the character's mask, so a copied 0x0F0F is plain to see on the
    // car.
    car->camera->cullingMask = -1;

    Possess(character);
    EXPECT_EQ(character->camera->cullingMask, 0x0F0F);
    EXPECT_EQ(character->camera->layerCullDistances, manager->layerCullDistances);

    Possess(car);
    EXPECT_EQ(car->camera->cullingMask, 0x0F0F);
    EXPECT_EQ(car->camera->layerCullDistances, manager->layerCullDistances);
    EXPECT_EQ(car->camera->layerCullDistances[kBuildingsLayer], 400.0f);

    // A later change to the character's camera does not replace the remembered mask.
    character->camera->cullingMask = 1;
    // Possessing the character again writes the remembered 0x0F0F over the 1.
    Possess(character);
    EXPECT_EQ(character->camera->cullingMask, 0x0F0F);
}

TEST_F(CameraSettingsManagerTest, IgnoresControllablesWithoutCameraAndStopsListeningWhenDestroyed) {
    auto* cameraless = GameflowTest::FakeControllable::Create("Cameraless", false);
    Possess(cameraless);
    // With no camera there is no mask to take, so the flag has to stay false and leave that to the
    // first real camera.
    EXPECT_FALSE(manager->cullingMaskSet);

    Engine::Object::Destroy(manager->gameObject());
    // Destruction needs a frame to take effect. After it, the Buildings slot stays 0 where a
    // listening manager would have written 400.
    Frames(1);
    auto* character = GameflowTest::FakeControllable::Create("Character");
    character->camera->cullingMask = 0x00FF;
    Possess(character);
    EXPECT_EQ(character->camera->layerCullDistances[kBuildingsLayer], 0.0f);
    EXPECT_EQ(character->camera->cullingMask, 0x00FF);
}

TEST_F(CameraSettingsManagerTest, APossessionBeforeStartStillGetsTheDistances) {
    // The fixture's manager has already started and would answer the event itself, so it is
    // removed first.
    Engine::Object::Destroy(manager->gameObject());
    Frames(1);
    auto* early = Engine::GameObject::Create("EarlyCameraSettings")->AddComponent<CameraSettingsManager>();
    early->layersWithCullDistances = {{"Foliage", 55.0f}};
    auto* character = GameflowTest::FakeControllable::Create("Character");
    // No frame has run since `early` was created, so its start has not happened yet. It must
    // already be listening, and the 55 in slot 21 has to be worked out when the event arrives.
    Possess(character);
    EXPECT_EQ(character->camera->layerCullDistances[kFoliageLayer], 55.0f);
}

}  // namespace
