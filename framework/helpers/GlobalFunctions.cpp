/*
 * Maps names to callable actions in one process-wide table, so a caller needs just the name.
 * Registration fills the table, and CallFunction looks the name up, copies the function and runs
 * the copy inside a catch-all. The table has no lock.
 */
#include "framework/helpers/GlobalFunctions.h"

#include <exception>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/StaticResets.h"
#include "framework/logs/Log.h"

namespace Keltra::GlobalFunctionsLogic {

namespace {

const Keltra::Logs::Log log("GlobalFunctions");

// Built on first use, so it exists even for a registration made during static initialisation.
std::unordered_map<std::string, GlobalFunctions::Function>& Functions() {
    static std::unordered_map<std::string, GlobalFunctions::Function> functions = [] {
        std::unordered_map<std::string, GlobalFunctions::Function> m;
        m.reserve(10);
        return m;
    }();
    return functions;
}

}  // namespace

void GlobalFunctions::RegisterFunction(const std::string& name, Function function) {
    Functions().emplace(name, std::move(function));
}

bool GlobalFunctions::IsFunctionRegistered(const std::string& name) {
    return Functions().count(name) != 0;
}

void GlobalFunctions::UnRegisterFunction(const std::string& name) {
    Functions().erase(name);
}

void GlobalFunctions::CallFunction(const std::string& name) {
    auto it = Functions().find(name);
    // An empty function can be registered and counts as registered, but calling it would throw, so
    // it is skipped like an unknown name.
    if (it == Functions().end() || !it->second) return;
    // A copy: the function may unregister itself while it runs.
    Function function = it->second;
    try {
        function();
    } catch (const std::exception& e) {
        Engine::EngineLog::Error(log.classString() + " '" + name + "' failed: " + e.what());
    } catch (...) {
        Engine::EngineLog::Error(log.classString() + " '" + name + "' failed");
    }
}

void GlobalFunctions::ResetForTesting() {
    Functions().clear();
}
TOLVARAN_STATIC_RESET(&GlobalFunctions::ResetForTesting);

}  // namespace Keltra::GlobalFunctionsLogic
