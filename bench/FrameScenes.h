// Boots the whole game headless into one of the steady scenes the frame benchmark and the allocation test
// measure: the menu, the test yard, the yard with 100 more characters standing on a grid, and the enemy yard
// (one gunman shooting at the player, two asleep).
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/GameSetup.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/data/Template.h"
#include "framework/contracts/Player.h"
#include "framework/logs/CommandScriptRunner.h"

namespace FrameScenes {

enum class Scene { Menu, Yard, YardCrowd, Enemies };

inline const char* Name(Scene s) {
    switch (s) {
        case Scene::Menu:
            return "menu";
        case Scene::Yard:
            return "yard";
        case Scene::YardCrowd:
            return "yard100";
        case Scene::Enemies:
            return "enemies";
    }
    return "?";
}

// A booted game in a fresh data folder; the runtime is current while it lives.
class Game {
public:
    static constexpr int kSettleFrames = 1200;

    explicit Game(Scene scene)
        : data_(std::filesystem::temp_directory_path() / ("tolvaran_frame_" + Unique())) {
        std::filesystem::remove_all(data_);
        Engine::RuntimeOptions ro;
        ro.headless = true;
        ro.steppedClock = true;
        runtime_ = std::make_unique<Engine::Runtime>(ro);
        if (scene != Scene::Menu) {
            auto& runner = runtime_->GetOrAddSystem<Keltra::Commands::CommandScriptRunner>();
            std::string error;
            const char* sceneName = scene == Scene::Enemies ? "EnemyYard" : "TestScene";
            runner.AddScript(
                std::string("after MenuSceneLoaded +30 event.raise LoadGameScene ") + sceneName + "\n",
                error);
        }
        Tolvaran::GameSetup({true, data_.string(), false}).Boot();
        if (scene == Scene::Menu) {
            runtime_->RunFrames(kSettleFrames);
            ready_ = true;
            return;
        }
        ready_ = runtime_->RunUntil([] { return Player::currentCharacter.Get() != nullptr; }, 3000);
        if (ready_ && scene == Scene::YardCrowd) ready_ = SpawnCrowd();
        // Past the landing, the first animator transitions, every buffer's first growth and the start-up
        // timers (the game services send what is unconfirmed 10 s after start, then save).
        runtime_->RunFrames(kSettleFrames);
    }
    ~Game() {
        runtime_.reset();
        std::error_code ec;
        std::filesystem::remove_all(data_, ec);
    }

    bool ready() const { return ready_; }
    Engine::Runtime& runtime() { return *runtime_; }

private:
    static std::string Unique() {
        static int n = 0;
        return std::to_string(::getpid()) + "_" + std::to_string(n++);
    }
    bool SpawnCrowd() {
        auto tpl = Engine::Templates::Get("PlayerCharacter");
        if (!tpl) return false;
        for (int i = 0; i < 100; ++i) {
            const Engine::Vector3 at{-20.0f + 4.0f * (i % 10), 0.1f, -20.0f + 4.0f * (i / 10)};
            if (!Engine::Instantiate(*tpl, at, Engine::Quaternion::identity())) return false;
        }
        return true;
    }

    std::filesystem::path data_;
    std::unique_ptr<Engine::Runtime> runtime_;
    bool ready_ = false;
};

}  // namespace FrameScenes
