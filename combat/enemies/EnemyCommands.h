#pragma once
#include <string>
#include <vector>

namespace Keltra::Enemies {

// Console command of the enemies (development builds): "enemy.info NAME" prints
// "NAME health=H armor=A awakened=yes|no target=OBJECT|none state=STATE" for the enemy on the object NAME.
class EnemyCommands {
public:
    static void Register();

private:
    static void OnInfo(const std::vector<std::string>& args);
};

}  // namespace Keltra::Enemies
