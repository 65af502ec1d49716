#include "engine/storage/DamagedFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/core/Log.h"

namespace Engine {

namespace {

// Renames without replacing: two processes setting aside the same file never overwrite each other's copy.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to, int& err) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    err = errno;
    if (err != EINVAL && err != ENOSYS) return false;
    // File systems without the flag: check first, accepting the small window.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        err = EEXIST;
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    err = errno;
    return false;
}

}  // namespace

std::filesystem::path DamagedFile::SetAside(const std::filesystem::path& path, std::string_view reason) {
    const std::string what = "[Storage] damaged file '" + path.string() + "' (" + std::string(reason) + ")";
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        EngineLog::Error(what + ": it is gone, nothing set aside");
        return {};
    }
    for (int n = 1; n < 10000; ++n) {
        std::filesystem::path target = path;
        target += ".damaged-" + std::to_string(n);
        int err = 0;
        if (RenameNoReplace(path, target, err)) {
            EngineLog::Error(what + " set aside as '" + target.filename().string() + "'");
            return target;
        }
        if (err != EEXIST && err != ENOTEMPTY) {
            EngineLog::Error(what + ": cannot set it aside: " + std::strerror(err));
            return {};
        }
    }
    EngineLog::Error(what + ": cannot set it aside: too many damaged copies");
    return {};
}

}  // namespace Engine
