#pragma once
#include <filesystem>
#include <functional>

namespace Engine {

// The application's folders on this machine. The persistent root keeps saved progress and preferences
// (`--data-dir`, else $XDG_DATA_HOME/tolvaran, else ~/.local/share/tolvaran); the temporary root holds
// caches that may vanish ($XDG_CACHE_HOME/tolvaran, else the system temporary folder).
// Both may be read from any thread; set them before the first file is touched.
class Storage {
public:
    static std::filesystem::path PersistentRoot();
    static std::filesystem::path TemporaryRoot();
    // Switching the persistent root also reopens the preference store from the new root.
    static void SetPersistentRoot(const std::filesystem::path& path);
    static void SetTemporaryRoot(const std::filesystem::path& path);
    // Back to the environment's defaults.
    static void ResetRoots();

    // Savers that hold pending writes register here; they are flushed when the application pauses or quits,
    // so a debounced save never loses the last change. Handlers run on the main thread.
    static int AddFlushHandler(std::function<void()> handler);
    static void RemoveFlushHandler(int token);
    // Runs every flush handler, then saves the preference store if it changed.
    static void FlushAll();
    // Makes sure the current runtime has the persistent object that calls FlushAll on pause and quit.
    static void InstallFlushHost();
};

}  // namespace Engine
