/*
 * Creates or destroys a marker object on a console command, using a shared handle to remember
 * whether it is present.
 */
#include "gameflow/debug/MapLoadDebug.h"

#include "engine/data/ComponentRegistry.h"
#include "framework/logs/CommandConsole.h"

namespace Keltra::Debugging {

TOLVARAN_COMPONENT(MapLoadDebug, "MapLoadDebug");

void MapLoadDebug::Init() {
    // The lambda drops the arguments the console passes, since the handler takes none; the command
    // name doubles as its usage text.
    Commands::CommandConsole::RegisterCommand(
        kCommand, [](const std::vector<std::string>&) { OnDebugMapLoad(); }, kCommand);
}

void MapLoadDebug::OnDebugMapLoad() {
    if (auto* shown = debugObject.Get()) {
        Engine::Object::Destroy(shown);
        debugObject = {};
        return;
    }
    auto* object = Engine::GameObject::Create(kObjectName);
    object->AddComponent<MapLoadDebug>();
    debugObject = object;
}

}  // namespace Keltra::Debugging
