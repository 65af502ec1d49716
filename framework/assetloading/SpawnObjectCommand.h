#pragma once

#include <string>
#include <vector>

// The developer console's "spawn NAME": loads the dictionary's template NAME and places a copy 10 units in
// front of the camera, facing along the camera's right. Inert in release builds.
class SpawnObjectCommand {
public:
    static constexpr float SpawnDistance = 10.0f;

    // Start-up hook (order 0): registers "spawn" with the developer console.
    static void Init();
    static void OnSpawnObject(const std::vector<std::string>& arguments);
};
