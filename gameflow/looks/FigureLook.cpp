/*
 * Turns a style and a seed into one person's colours and height, and converts styles to and from
 * their names. FromSeed starts a private number stream from the seed, takes the traits common to
 * all styles first, then lets the style set the clothes. The order and number of draws are
 * therefore part of the result: one more draw early on would shift the values behind the later
 * traits.
 */
#include "gameflow/looks/FigureLook.h"

#include <array>

namespace Keltra::Looks {

namespace {

// A small counter-based mixer: the same seed always walks the same values.
class SeedStream {
public:
    // The 32-bit seed is widened to 64 bits before the multiplication, and unsigned overflow
    // simply wraps. The added constant gives seed 0 a non-zero starting state.
    explicit SeedStream(uint32_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    float Next() {
        // Only the copy in z is scrambled; the state itself moves by a fixed step, so the
        // scrambling never feeds back into the sequence.
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // Keeps the top 24 bits, which a float holds exactly, so the result runs from 0 up to but
        // not including 1.
        return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
    }
    template <size_t N>
    const Engine::Color& Pick(const std::array<Engine::Color, N>& palette) {
        // A draw of 0.5 on six colours gives index 3. The remainder keeps the index inside the
        // palette should the product round up to N.
        return palette[static_cast<size_t>(Next() * N) % N];
    }
    // A colour near `c`, each channel moved by at most `spread`.
    Engine::Color Near(const Engine::Color& c, float spread) {
        auto shift = [&](float v) {
            // Maps the draw to -spread..spread. A channel of 0.95 with a spread of 0.06 can come
            // close to 1.01, and the next line holds it at 1.
            const float s = v + (Next() * 2.0f - 1.0f) * spread;
            return s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
        };
        // Braced initialisers run left to right, so red, green and blue take their three draws in
        // a fixed order.
        return {shift(c.r), shift(c.g), shift(c.b), 1.0f};
    }

private:
    uint64_t state_;
};

// Palette order and length are part of what a seed means: adding or moving a colour changes what
// existing seeds pick.
const std::array<Engine::Color, 6> kSkins = {{{0.96f, 0.80f, 0.69f},
                                              {0.90f, 0.70f, 0.55f},
                                              {0.78f, 0.57f, 0.42f},
                                              {0.63f, 0.44f, 0.30f},
                                              {0.45f, 0.30f, 0.20f},
                                              {0.33f, 0.22f, 0.15f}}};
const std::array<Engine::Color, 6> kHair = {{{0.08f, 0.06f, 0.05f},
                                             {0.25f, 0.16f, 0.09f},
                                             {0.45f, 0.30f, 0.15f},
                                             {0.80f, 0.66f, 0.40f},
                                             {0.55f, 0.22f, 0.10f},
                                             {0.60f, 0.60f, 0.62f}}};
const std::array<Engine::Color, 10> kShirts = {{{0.85f, 0.20f, 0.18f},
                                                {0.20f, 0.45f, 0.80f},
                                                {0.95f, 0.95f, 0.92f},
                                                {0.20f, 0.60f, 0.30f},
                                                {0.95f, 0.75f, 0.20f},
                                                {0.55f, 0.25f, 0.60f},
                                                {0.95f, 0.50f, 0.15f},
                                                {0.30f, 0.75f, 0.75f},
                                                {0.85f, 0.45f, 0.60f},
                                                {0.40f, 0.40f, 0.42f}}};
const std::array<Engine::Color, 6> kTrousers = {{{0.15f, 0.20f, 0.40f},
                                                 {0.10f, 0.10f, 0.12f},
                                                 {0.45f, 0.38f, 0.28f},
                                                 {0.30f, 0.32f, 0.30f},
                                                 {0.55f, 0.55f, 0.58f},
                                                 {0.25f, 0.15f, 0.10f}}};
const std::array<Engine::Color, 4> kGang = {
    {{0.12f, 0.12f, 0.13f}, {0.45f, 0.08f, 0.08f}, {0.26f, 0.30f, 0.18f}, {0.30f, 0.22f, 0.36f}}};
const Engine::Color kPoliceBlue{0.10f, 0.15f, 0.32f};
const Engine::Color kPoliceShirt{0.30f, 0.42f, 0.62f};

}  // namespace

FigureStyle FigureStyleFromName(const std::string& name) {
    if (name == "Player") return FigureStyle::Player;
    if (name == "Police") return FigureStyle::Police;
    if (name == "Enemy") return FigureStyle::Enemy;
    // The match is exact and case-sensitive, so an empty or misspelt name also ends up here.
    return FigureStyle::Civilian;
}

const char* FigureStyleName(FigureStyle style) {
    switch (style) {
        case FigureStyle::Player:
            return "Player";
        case FigureStyle::Police:
            return "Police";
        case FigureStyle::Enemy:
            return "Enemy";
        case FigureStyle::Civilian:
            // Leaves for the shared return below, which also covers a value outside the enum.
            break;
    }
    return "Civilian";
}

FigureLook FigureLook::FromSeed(FigureStyle style, uint32_t seed) {
    SeedStream s(seed);
    FigureLook look;
    // The six draws from here to the shoes come before the switch, so one seed gives the same
    // skin, hair and shoes in every style.
    look.skin = s.Pick(kSkins);
    look.hair = s.Pick(kHair);
    // Ranges from 0.94 to 1.06, about 1.69 m to 1.91 m on the 1.8 m figure.
    look.height = 0.94f + 0.12f * s.Next();
    look.shoes = s.Near({0.12f, 0.10f, 0.09f}, 0.05f);
    switch (style) {
        case FigureStyle::Player:
            // The player stays recognisable in a crowd: the same orange jacket and jeans every run.
            look.shirt = {0.85f, 0.45f, 0.20f};
            look.trousers = {0.18f, 0.24f, 0.42f};
            // Overrides the drawn height; skin, hair and shoes still follow the seed.
            look.height = 1.0f;
            break;
        case FigureStyle::Police:
            look.shirt = s.Near(kPoliceShirt, 0.03f);
            look.trousers = kPoliceBlue;
            look.cap = true;
            look.capColor = kPoliceBlue;
            break;
        case FigureStyle::Enemy:
            look.shirt = s.Pick(kGang);
            look.trousers = s.Near({0.12f, 0.12f, 0.14f}, 0.06f);
            break;
        case FigureStyle::Civilian:
            // The pick takes one draw and the shift three, so two civilians with the same base
            // shirt can still differ in shade.
            look.shirt = s.Near(s.Pick(kShirts), 0.06f);
            look.trousers = s.Near(s.Pick(kTrousers), 0.04f);
            break;
    }
    return look;
}

}  // namespace Keltra::Looks
