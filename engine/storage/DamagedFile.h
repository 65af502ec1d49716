#pragma once
#include <filesystem>
#include <string_view>

namespace Engine {

// What a loader does with a save it cannot use: the file (or a folder standing where a file belongs) is
// renamed beside itself as "NAME.damaged-N", with the first free N, so a second damaged copy never replaces
// the first and the player's data can still be recovered by hand. One error line names the file, the reason
// and the new name.
class DamagedFile {
public:
    // Returns the new path, or an empty path when there was nothing to move or the rename failed (also
    // logged).
    static std::filesystem::path SetAside(const std::filesystem::path& path, std::string_view reason);
    // For a loader that keeps the file's intact part and rewrites it: the same numbered name, as a copy,
    // leaving the file in place. Returns the copy's path, or empty when it could not be made (logged).
    static std::filesystem::path KeepCopy(const std::filesystem::path& path, std::string_view reason);
};

}  // namespace Engine
