#pragma once

namespace Engine {

// Process-wide state (the static managers and façades) that every new outermost runtime starts from clean.
// Each owner registers its reset hook once, at static initialisation, next to the hook's definition:
//
//     TOLVARAN_STATIC_RESET(&GameManager::ResetForTesting);
//
// so a test's fresh headless runtime is the one way into a clean game, and no fixture keeps a list of resets.
class StaticResets {
public:
    using ResetFunction = void (*)();
    // Always true, so it can initialise a static; a hook registered twice runs once.
    static bool Register(ResetFunction reset);
    // Every registered hook, in registration order.
    static void RunAll();
};

}  // namespace Engine

#define TOLVARAN_STATIC_RESET_CONCAT_(a, b) a##b
#define TOLVARAN_STATIC_RESET_CONCAT(a, b) TOLVARAN_STATIC_RESET_CONCAT_(a, b)
#define TOLVARAN_STATIC_RESET(function)                                                                  \
    [[maybe_unused]] static const bool TOLVARAN_STATIC_RESET_CONCAT(tolvaranStaticReset_, __COUNTER__) = \
        ::Engine::StaticResets::Register(function)
