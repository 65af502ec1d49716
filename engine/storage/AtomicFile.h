#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

// Whole-file reads and writes. Every saver of the game writes through Write, so a crash or a full disk in the
// middle of a save leaves the old file intact instead of a torn one.
class AtomicFile {
public:
    // Writes `bytes` to a sibling temporary file, flushes it to the device and renames it over `path`.
    // The folder must exist. On failure the target is left as it was and `error` (if given) says why.
    //
    // Under a stepped clock (headless runs, tests) the frame waits for every pool worker, so a flush there
    // would cost the frame the device's latency (milliseconds a file). There the file is renamed into place
    // unflushed, which a killed process still leaves whole (the kernel holds the bytes), and a background
    // thread flushes it and its folder right after.
    static bool Write(const std::filesystem::path& path, std::string_view bytes,
                      std::string* error = nullptr);
    // Flushes before the rename under a stepped clock too, as the windowed game always does (benchmarks
    // compare both).
    static void SetFlushBeforeRenameWhenStepped(bool flush);
    // Blocks until the background thread has flushed every file handed to it so far.
    static void WaitForDeferredFlushes();
    // Reads the whole file. False (with `error`) when it is missing, a folder or unreadable.
    static bool Read(const std::filesystem::path& path, std::string& out, std::string* error = nullptr);
    // Removes the temporary files Write leaves when its process is killed mid-save: ours by name, anywhere
    // under `folder`, whose writing process is no longer running. Returns how many went.
    static int RemoveLeftovers(const std::filesystem::path& folder);
};

}  // namespace Engine
