// Boots the whole game headless into "NewCity", for the benchmarks that measure the city.
#pragma once

#include <filesystem>
#include <string>

#include "app/GameSetup.h"
#include "engine/core/Runtime.h"
#include "framework/contracts/Player.h"
#include "framework/logs/CommandScriptRunner.h"
#include "world/map/MapManager.h"

namespace CityBoot {

// The game on `runtime` (current, headless) with its saves under `data`, run until the city has loaded
// round the player character; false when that did not happen within 3000 frames.
inline bool IntoCity(Engine::Runtime& runtime, const std::filesystem::path& data) {
    auto& runner = runtime.GetOrAddSystem<Keltra::Commands::CommandScriptRunner>();
    std::string error;
    runner.AddScript("after MenuSceneLoaded +30 event.raise LoadGameScene NewCity\n", error);
    Tolvaran::GameSetup({true, data.string(), false}).Boot();
    for (int i = 0; i < 3000 && !(MapManager::IsLoaded() && Player::currentCharacter.Get()); ++i)
        runtime.Tick();
    return Player::currentCharacter.Get() != nullptr;
}

}  // namespace CityBoot
