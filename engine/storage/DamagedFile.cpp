/*
 * Keeps a save that a loader cannot use under a numbered name beside it, by renaming it (SetAside)
 * or by copying it (KeepCopy). Both try the numbers upward from 1 and let a rename that refuses to
 * replace decide whether a number is free. A failure comes back as an empty path with an error in
 * the log.
 */
#include "engine/storage/DamagedFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"

namespace Engine {

namespace {

// Renames without replacing: two processes setting aside the same file never overwrite each other's copy.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to, int& err) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    err = errno;
    // EINVAL and ENOSYS mean the flag or the call is not supported, so only they lead to the
    // fallback. Anything else, EEXIST included, is the real answer.
    if (err != EINVAL && err != ENOSYS) return false;
    // File systems without the flag: check first, accepting the small window.
    struct stat st {};
    // lstat also finds a dangling symbolic link, a name that rename would replace. EEXIST is set
    // by hand so the callers' loops see a taken number as they would from renameat2.
    if (::lstat(to.c_str(), &st) == 0) {
        err = EEXIST;
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    err = errno;
    return false;
}

constexpr int kMostCopies = 10000;

// += extends the file name where / would add a child: "a.json" with 2 gives "a.json.damaged-2", in
// the same folder.
std::filesystem::path Numbered(const std::filesystem::path& path, int n) {
    std::filesystem::path target = path;
    target += ".damaged-" + std::to_string(n);
    return target;
}

std::string Describe(const std::filesystem::path& path, std::string_view reason) {
    return "[Storage] damaged file '" + path.string() + "' (" + std::string(reason) + ")";
}

}  // namespace

std::filesystem::path DamagedFile::KeepCopy(const std::filesystem::path& path, std::string_view reason) {
    const std::string what = Describe(path, reason);
    std::string bytes, error;
    if (!AtomicFile::Read(path, bytes, &error)) {
        EngineLog::Error(what + ": cannot keep a copy: " + error);
        return {};
    }
    // Written whole under a private name first, then moved to the first free number without replacing.
    std::filesystem::path part = path;
    part += ".damaged-part";
    if (!AtomicFile::Write(part, bytes, &error)) {
        EngineLog::Error(what + ": cannot keep a copy: " + error);
        return {};
    }
    for (int n = 1; n < kMostCopies; ++n) {
        const std::filesystem::path target = Numbered(path, n);
        int err = 0;
        if (RenameNoReplace(part, target, err)) {
            EngineLog::Error(what + " copied to '" + target.filename().string() + "'");
            return target;
        }
        // Only a taken number is worth another try; other errors leave the loop for the cleanup of
        // the part file.
        if (err != EEXIST && err != ENOTEMPTY) break;
    }
    std::error_code ec;
    std::filesystem::remove(part, ec);
    EngineLog::Error(what + ": cannot keep a copy");
    return {};
}

std::filesystem::path DamagedFile::SetAside(const std::filesystem::path& path, std::string_view reason) {
    const std::string what = Describe(path, reason);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        EngineLog::Error(what + ": it is gone, nothing set aside");
        return {};
    }
    for (int n = 1; n < kMostCopies; ++n) {
        const std::filesystem::path target = Numbered(path, n);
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
