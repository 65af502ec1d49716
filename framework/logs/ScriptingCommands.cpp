/*
 * Turns console words into engine calls: raising events, loading scenes, printing values,
 * inspecting or destroying objects, pausing, quitting and driving input. Register ties each name
 * to a handler, and the named values to small readers that PrintValue reaches through
 * CommandConsole::ReadValue. Handlers that take arguments of a fixed shape check them first and
 * answer a mistake with a log warning. The object commands share FindAnyNamed, so they agree on
 * which object a name means. TraceEvents stands apart and only observes raised events.
 */
#include "framework/logs/ScriptingCommands.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/InputCommands.h"
#include "engine/input/InputManager.h"
#include "framework/events/EventSystem.h"
#include "framework/initialization/InitializationManager.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"

namespace Keltra::Commands {

namespace {

const Logs::Log& ScriptLog() {
    static const Logs::Log log("Console");
    return log;
}

// Joins the words from index `from` on with single spaces: {"Hit", "two", "words"} from 1 gives
// "two words". A start past the end gives an empty string.
std::string Join(const std::vector<std::string>& words, size_t from = 0) {
    std::string text;
    for (size_t i = from; i < words.size(); ++i) {
        if (i > from) text += ' ';
        text += words[i];
    }
    return text;
}

// Accepts the text only when all of it is a number that fits an int, and leaves `out` alone
// otherwise. "12ab" fails because parsing stops after 2 of 4 characters, 2147483648 fails the
// range test, and empty text makes stoll throw, which also ends as false.
bool ParseInt(const std::string& text, int& out) {
    try {
        size_t used = 0;
        long long v = std::stoll(text, &used);
        if (used != text.size() || v < INT32_MIN || v > INT32_MAX) return false;
        out = static_cast<int>(v);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Unlike ParseInt, this may write `out` and still fail: "1.5x" stores 1.5 and returns false. Use
// the value only after true.
bool ParseFloat(const std::string& text, float& out) {
    try {
        size_t used = 0;
        out = std::stof(text, &used);
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}

void RaiseEvent(const std::vector<std::string>& args) {
    if (args.empty()) {
        ScriptLog().Warning("usage: event.raise NAME [VALUE]", "event.raise");
        return;
    }
    const std::string& name = args[0];
    // Without a value the event goes out with no arguments object at all, which is not the same as
    // sending an empty string.
    if (args.size() == 1) {
        Events::EventSystem::CallEvent(name);
        return;
    }
    const std::string value = Join(args, 1);
    // A prefix counts only with something after it: "i:3" splits into "i:" and "3", while "i:"
    // alone has two characters and stays a string.
    const std::string kind = value.size() > 2 && value[1] == ':' ? value.substr(0, 2) : "";
    const std::string text = kind.empty() ? value : value.substr(2);
    if (kind == "i:") {
        int v = 0;
        if (!ParseInt(text, v)) return ScriptLog().Warning("not an integer: '" + text + "'", "event.raise");
        Events::EventSystem::CallEvent(name, Events::EventArgs<int>(v));
    } else if (kind == "f:") {
        float v = 0;
        if (!ParseFloat(text, v)) return ScriptLog().Warning("not a number: '" + text + "'", "event.raise");
        Events::EventSystem::CallEvent(name, Events::EventArgs<float>(v));
    } else if (kind == "b:") {
        if (text != "true" && text != "false")
            return ScriptLog().Warning("not true or false: '" + text + "'", "event.raise");
        Events::EventSystem::CallEvent(name, Events::EventArgs<bool>(text == "true"));
    } else {
        // Sends the whole `value`, not `text`, so a string with an unknown prefix such as "x:5"
        // arrives uncut.
        Events::EventSystem::CallEvent(name, Events::EventArgs<std::string>(value));
    }
}

void LoadScene(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        ScriptLog().Warning("usage: scene.load NAME|INDEX", "scene.load");
        return;
    }
    int index = 0;
    // A whole number is always taken as an index, so a scene whose name is "3" cannot be loaded by
    // name. The condition is evaluated first, so `index` is filled before it is used.
    auto op = ParseInt(args[0], index) ? Engine::SceneManager::LoadSceneAsync(index)
                                       : Engine::SceneManager::LoadSceneAsync(args[0]);
    if (!op) ScriptLog().Warning("no scene '" + args[0] + "' in the build list", "scene.load");
}

void PrintValue(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        ScriptLog().Warning("usage: value NAME", "value");
        return;
    }
    std::string text;
    if (CommandConsole::ReadValue(args[0], text))
        ScriptLog().Info(args[0] + " = " + text);
    else
        ScriptLog().Warning("unknown value '" + args[0] + "'", "value");
}

std::string Triple(const Engine::Vector3& v) {
    char text[96];
    // snprintf stops at the buffer's end, so very large coordinates give a shortened text rather
    // than an overrun.
    std::snprintf(text, sizeof text, "%.2f,%.2f,%.2f", v.x, v.y, v.z);
    return text;
}

// Angles in [0, 360) as printed: 359.999 would read "360.00", which is 0.
float PrintedAngle(float degrees) {
    // fmod keeps the sign, so -90 stays -90 and becomes 270 on the next line. -0.001 becomes
    // 359.999 and ends as 0, because from 359.995 up two decimals would round to 360.00.
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    return a >= 359.995f ? 0.0f : a;
}

Engine::Vector3 Angles(const Engine::Vector3& e) {
    return {PrintedAngle(e.x), PrintedAngle(e.y), PrintedAngle(e.z)};
}

void ObjectInfo(const std::vector<std::string>& args) {
    if (args.size() != 1) return ScriptLog().Warning("usage: object.info NAME", "object.info");
    Engine::GameObject* g = ScriptingCommands::FindAnyNamed(args[0]);
    // Absence is a valid answer to this question, hence Info; object.destroy warns in the same
    // case.
    if (!g) return ScriptLog().Info(args[0] + " = none");
    Engine::Transform* t = g->transform();
    // Gives a line such as "Crate = active 1.00,2.00,0.50 0.00,270.00,0.00".
    ScriptLog().Info(args[0] + " = " + (g->activeInHierarchy() ? "active " : "inactive ") +
                     Triple(t->position()) + " " + Triple(Angles(t->eulerAngles())));
}

void ObjectDestroy(const std::vector<std::string>& args) {
    if (args.size() != 1) return ScriptLog().Warning("usage: object.destroy NAME", "object.destroy");
    Engine::GameObject* g = ScriptingCommands::FindAnyNamed(args[0]);
    if (!g) return ScriptLog().Warning("no object '" + args[0] + "'", "object.destroy");
    Engine::Object::Destroy(g);
    ScriptLog().Info("destroyed " + args[0]);
}

}  // namespace

// Visits every object, since the walk is not cut short; `!found` keeps the first match in the
// world's order. Objects pending destruction are passed over, so a name can already be free, or
// mean another object, before the old one is gone. Null when nothing matches.
Engine::GameObject* ScriptingCommands::FindAnyNamed(const std::string& name) {
    Engine::GameObject* found = nullptr;
    Engine::World::Current().ForEachObject([&](Engine::GameObject* g) {
        if (!found && g->name == name && !g->IsDestroyPending()) found = g;
    });
    return found;
}

void ScriptingCommands::Register() {
    CommandConsole::RegisterCommand("event.raise", &RaiseEvent,
                                    "event.raise NAME [VALUE|i:INT|f:FLOAT|b:BOOL]");
    CommandConsole::RegisterCommand("scene.load", &LoadScene, "scene.load NAME|INDEX");
    CommandConsole::RegisterCommand(
        "log.echo", [](const std::vector<std::string>& args) { ScriptLog().Info(Join(args)); },
        "log.echo TEXT");
    CommandConsole::RegisterCommand(
        "quit", [](const std::vector<std::string>&) { Engine::Application::Quit(0); }, "quit");
    CommandConsole::RegisterCommand("value", &PrintValue, "value NAME");
    CommandConsole::RegisterCommand("object.info", &ObjectInfo, "object.info NAME");
    CommandConsole::RegisterCommand("object.destroy", &ObjectDestroy, "object.destroy NAME");
    CommandConsole::RegisterCommand(
        "app.pause",
        [](const std::vector<std::string>& args) {
            // Only the exact words count; anything else leaves the pause state as it was.
            if (args.size() != 1 || (args[0] != "on" && args[0] != "off"))
                return ScriptLog().Warning("usage: app.pause on|off", "app.pause");
            Engine::Application::NotifyPause(args[0] == "on");
        },
        "app.pause on|off");
    // Names and usage texts come from the engine's own list, so an input command added there
    // appears in the console without a change here.
    for (const std::string& name : Engine::InputCommands::Names()) {
        CommandConsole::RegisterCommand(
            name,
            [name](const std::vector<std::string>& args) {
                // The input manager is fetched on each run and not captured, so the command does
                // not hold on to the one present at registration.
                const auto result = Engine::InputCommands::Run(Engine::InputManager::Current(), name, args);
                if (result.ok)
                    ScriptLog().Info(result.message);
                else
                    ScriptLog().Warning(result.message, name);
            },
            Engine::InputCommands::Usage(name));
    }

    // Values are registered as functions and computed when read, so "scene" and "frame" follow the
    // run.
    CommandConsole::RegisterValue("scene", [] {
        Engine::Scene* s = Engine::SceneManager::GetActiveScene();
        return s ? s->name : std::string("(none)");
    });
    CommandConsole::RegisterValue("frame", [] { return std::to_string(Engine::Time::frameCount()); });
    CommandConsole::RegisterValue("init.hooks", [] {
        return std::to_string(Initialization::InitializationManager::totalInitMethodsFound());
    });
}

void ScriptingCommands::TraceEvents() {
#ifndef TOLVARAN_RELEASE
    // Static, so the observer can use it without a capture after this function has returned. Each
    // call adds an observer and keeps nothing to remove it by, so call it once per run.
    static const Logs::Log log("EventSystem");
    Events::EventSystem::AddRaiseObserver(
        [](std::string_view name) { log.Info("raised " + std::string(name)); });
#endif
}

}  // namespace Keltra::Commands
