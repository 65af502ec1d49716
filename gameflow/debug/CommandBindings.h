#pragma once
#include <string>
#include <vector>

namespace Keltra::Debugging {

// The developer console's game commands (development builds; the console registers nothing in release).
//
//     game.load SCENE        raise "LoadGameScene" with the scene name
//     input.disable          input.enable
//     items.medkit [N]       items.armorkit [N]      items.grenades [N]      (N defaults to 1)
//     player.armor [N]       player.health [N]       (N defaults to 10; needs a registered character)
//
//     interact NAME          the first active object so named with an interactable: prints its type, text
//                            and whether it can be used, and uses it when it can (as the interact button)
//
// A count that is not a number counts as 0; item counts below 1 add nothing.
class CommandBindings {
public:
    using Args = std::vector<std::string>;

    // Start-up hook: registers the commands.
    static void Init();

    static void OnLoadGameScene(const Args& args);
    static void OnDisableInput(const Args& args);
    static void OnEnableInput(const Args& args);
    static void OnAddMedkit(const Args& args);
    static void OnAddArmorkit(const Args& args);
    static void OnBuyGrenades(const Args& args);
    static void OnAddArmor(const Args& args);
    static void OnAddHealth(const Args& args);
    static void OnInteract(const Args& args);

    // The first argument as a count: `fallback` without one, 0 when it is not a number.
    static int CountArgument(const Args& args, int fallback);

private:
    static void AddItems(const std::string& name, const Args& args);
};

}  // namespace Keltra::Debugging
