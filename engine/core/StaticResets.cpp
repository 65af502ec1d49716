#include "engine/core/StaticResets.h"

#include <algorithm>
#include <vector>

namespace Engine {

namespace {
// Built on first use: registrations run during static initialisation, in no set order across files.
std::vector<StaticResets::ResetFunction>& Hooks() {
    static std::vector<StaticResets::ResetFunction> hooks;
    return hooks;
}
}  // namespace

bool StaticResets::Register(ResetFunction reset) {
    auto& hooks = Hooks();
    if (reset && std::find(hooks.begin(), hooks.end(), reset) == hooks.end()) hooks.push_back(reset);
    return true;
}

void StaticResets::RunAll() {
    for (ResetFunction reset : Hooks()) reset();
}

}  // namespace Engine
