/*
 * Registers a console command and, outside release builds, turns its first argument into an object
 * in the scene. OnSpawnObject asks the dictionary for the template and leaves the placing to the
 * callback it passes along.
 */
#include "framework/assetloading/SpawnObjectCommand.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/data/Template.h"
#include "framework/assetloading/ObjectDictionary.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"

#ifndef TOLVARAN_RELEASE
namespace {

const Keltra::Logs::Log spawnLog("SpawnObjectCommand");

// The camera the player looks through carries the "MainCamera" tag.
Engine::Transform* FirstCamera() {
    Engine::GameObject* camera = Engine::GameObject::FindWithTag("MainCamera");
    return camera ? camera->transform() : nullptr;
}

}  // namespace
#endif

void SpawnObjectCommand::Init() {
    Keltra::Commands::CommandConsole::RegisterCommand("spawn", &OnSpawnObject, "spawn NAME");
}

void SpawnObjectCommand::OnSpawnObject(const std::vector<std::string>& arguments) {
#ifndef TOLVARAN_RELEASE
    if (arguments.empty()) return;
    const std::string name = arguments[0];
    // Two failures are told apart: a false return means the dictionary has no such name, a null
    // template means the name exists but did not load.
    const bool known = ObjectDictionary::LoadGetObject(name, [name](std::shared_ptr<Engine::Template> tpl) {
        if (!tpl) {
            spawnLog.Warning("'" + name + "' could not be loaded", "OnSpawnObject");
            return;
        }
        Engine::Transform* camera = FirstCamera();
        if (!camera) {
            spawnLog.Warning("no camera to place '" + name + "' in front of", "OnSpawnObject");
            return;
        }
        // With the camera at (0, 0, 0) and forward (0, 0, 1), the copy lands at (0, 0, 10).
        Engine::Instantiate(*tpl, camera->position() + camera->forward() * SpawnDistance,
                            Engine::Quaternion::LookRotation(camera->right()));
    });
    if (!known) spawnLog.Warning("no object named '" + name + "' in the dictionary", "OnSpawnObject");
#else
    (void)arguments;
#endif
}
