#pragma once
#include <map>
#include <optional>
#include <string>

namespace Keltra::Interactions {

// What using an interactable requires, as requirement name -> value. `none` has no map at all (every
// interactable of the game so far answers `none`).
struct InteractionRequirements {
    std::optional<std::map<std::string, std::string>> requirements;

    bool HasRequirements() const { return requirements.has_value(); }

    static const InteractionRequirements none;
};

inline const InteractionRequirements InteractionRequirements::none{};

}  // namespace Keltra::Interactions
