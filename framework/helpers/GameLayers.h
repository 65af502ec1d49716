#pragma once

namespace Keltra::Helpers {

// The game's own object layers, named once at start-up so content and queries can use the names. A module
// that needs a layer adds its row to the table in GameLayers.cpp.
class GameLayers {
public:
    static constexpr int Ground = 8;
    static constexpr int Vehicle = 9;
    static constexpr int Buildings = 10;
    static constexpr int StreetProps = 11;
    static constexpr int Foliage = 12;
    static constexpr int Clutter = 13;
    static constexpr int Pedestrian = 14;
    // The player character's colliders, so the player's own bullets leave them out.
    static constexpr int Player = 15;
    // Police and enemies: armed people the player aims at, apart from walkers.
    static constexpr int Character = 16;

    // Names every layer of the table.
    static void Init();
};

}  // namespace Keltra::Helpers
