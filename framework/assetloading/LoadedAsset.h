#pragma once

#include <cstdint>

#include "engine/assets/Asset.h"

namespace Keltra::AssetLoading {

// A loaded asset and the number of users that took it with AssetManager::GetAsset.
struct LoadedAsset {
    Engine::Asset loadedObject;
    std::uint32_t referenceCount = 0;
};

}  // namespace Keltra::AssetLoading
