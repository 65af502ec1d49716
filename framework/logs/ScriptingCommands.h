#pragma once
#include <string>

namespace Engine {
class GameObject;
}

namespace Keltra::Commands {

// The engine's console commands for scripted and headless runs, and the first named values:
//   event.raise NAME [VALUE]   raise an event; VALUE is a string, or i:3, f:0.5, b:true for int, float, bool
//   scene.load NAME|INDEX      load a scene of the build list
//   log.echo TEXT...           print TEXT
//   value NAME                 print a registered value ("scene", "frame", "init.hooks", ...)
//   quit                       end the run
//   object.info NAME           "NAME = active|inactive x,y,z ex,ey,ez" (world position, Euler angles), or
//                              "NAME = none"; the first object so named, active or not
//   object.destroy NAME        destroy that object
//   app.pause on|off           what the platform does when the application goes to and comes back from the
//                              background
//   input.press|release ACTION, input.value ACTION X Y, input.touch SLOT down|move|up X Y   (the input layer)
// Registered by the application before the first frame. Development builds only.
class ScriptingCommands {
public:
    static void Register();
    // Prints every raised event name, in order, as a log line.
    static void TraceEvents();
    // The first object named `name`, active or not, that is not about to be destroyed.
    static Engine::GameObject* FindAnyNamed(const std::string& name);
};

}  // namespace Keltra::Commands
