/*
 * Keeps a table from names to factories and creates behaviours from it; an unknown name gives
 * null, and registering a name again replaces its factory.
 */
#include "engine/anim/StateMachineBehaviour.h"

#include <map>

namespace Engine {

namespace {
// Built on first use, so registration can run during static initialisation.
std::map<std::string, StateMachineBehaviour::Factory>& Factories() {
    static std::map<std::string, StateMachineBehaviour::Factory> f;
    return f;
}
}  // namespace

bool StateMachineBehaviour::Register(const std::string& name, Factory factory) {
    Factories()[name] = std::move(factory);
    return true;
}

std::unique_ptr<StateMachineBehaviour> StateMachineBehaviour::Create(const std::string& name) {
    auto& f = Factories();
    auto it = f.find(name);
    return it == f.end() ? nullptr : it->second();
}

}  // namespace Engine
