#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/Assets.h"
#include "framework/assetloading/AssetManager.h"
#include "framework/assetloading/ObjectDictionary.h"
#include "tests/support/TestRuntime.h"

namespace AssetLoadingTests {

// A fresh runtime with a small catalogue in a temporary folder, read by the asset manager's start-up hook.
class AssetLoadingTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Write("catalog.json", R"({"folders": [{"folder": "templates", "type": "GameObject"}],
                                  "assets": [{"key": "Notes", "file": "notes.txt", "type": "Text"}]})");
        Write("templates/Crate.json", R"({"name": "Crate"})");
        Write("templates/Barrel.json", R"({"name": "Barrel", "components": [{"type": "ObjectTracker"}]})");
        Write("notes.txt", "not an object");
        Engine::Assets::InitializeAsync((dir.path() / "catalog.json").string());
        Keltra::AssetLoading::AssetManager::Init();
        ASSERT_TRUE(runtime->RunUntil([] { return Engine::Assets::IsInitialized(); }, 10));
    }
    void TearDown() override {
        // Let queued main-thread actions of this case run before its runtime goes.
        Frames(10);
        RuntimeTest::TearDown();
    }

    void Write(const std::string& relative, const std::string& text) {
        auto path = dir.path() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    TestSupport::TempDir dir;
};

}  // namespace AssetLoadingTests
