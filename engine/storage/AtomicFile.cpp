/*
 * Replaces files whole by writing a temporary sibling and renaming it over the target, so a reader
 * finds the old contents or the new, not a mixture. Write flushes before the rename in the normal
 * case; on a stepped clock it leaves flushing to DeferredFlusher's background thread, unless the
 * flag asks otherwise. WaitForDeferredFlushes covers the writes that finished before it was
 * called. RemoveLeftovers deletes temporaries whose writer is gone, and relies on WriterOf reading
 * the names exactly as TemporarySibling builds them.
 */
#include "engine/storage/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/tasks/Clock.h"

namespace Engine {

namespace {

std::string Describe(const char* what, const std::filesystem::path& path, int err) {
    return std::string(what) + " '" + path.string() + "': " + std::strerror(err);
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    // A write may take fewer bytes than asked: if 4096 of 10000 are accepted, the next pass starts
    // there with 5904 left. On failure errno is left for the caller to report.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Unique within the process and across processes sharing the folder.
std::filesystem::path TemporarySibling(const std::filesystem::path& path) {
    // Process 1234 saving "save.dat" gets ".save.dat.tmp-1234-0" first. Staying in the target's
    // folder keeps the rename within one file system. WriterOf parses this format, so the two must
    // change together.
    static std::atomic<unsigned long> counter{0};
    std::string name = "." + path.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                       std::to_string(counter.fetch_add(1));
    return path.parent_path() / name;
}

void SyncFolder(const std::filesystem::path& folder) {
    // A bare file name has an empty parent path, which means the current directory. Flushing the
    // folder is what makes the rename itself last through a crash.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void SyncFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::atomic<bool> flushBeforeRenameWhenStepped{false};
constexpr std::chrono::milliseconds kGatherTime{500};

// Flushes renamed files and their folders off the frame. It holds only paths and is never destroyed, so a
// save written while statics go still finds it; a flush still pending at exit is the kernel's to finish.
class DeferredFlusher {
public:
    static DeferredFlusher& Instance() {
        static DeferredFlusher* flusher = new DeferredFlusher;
        return *flusher;
    }
    void Add(const std::filesystem::path& file) {
        std::lock_guard lock(mutex_);
        pending_.insert(file);
        // Counts calls, not distinct files: two saves of one path leave a single entry in the set
        // but raise this by two.
        ++handed_;
        if (!started_) {
            started_ = true;
            std::thread([this] { Run(); }).detach();
        }
        // The worker and the waiters share one condition variable, so waking just one thread could
        // pick the wrong one.
        changed_.notify_all();
    }
    void WaitIdle() {
        std::unique_lock lock(mutex_);
        // Fixed on entry, so files added later do not prolong the wait.
        const unsigned long target = handed_;
        changed_.wait(lock, [&] { return flushed_ >= target; });
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [&] { return !pending_.empty(); });
            std::set<std::filesystem::path> files;
            files.swap(pending_);
            // Read under the same lock as the swap, so it covers exactly the files taken so far.
            // If it is 3 and another Add arrives during the flush, flushed_ becomes 3 and a waiter
            // with target 4 stays for the next round.
            const unsigned long taken = handed_;
            lock.unlock();
            // A set, so a folder holding several saved files is flushed once per batch, after its
            // files.
            std::set<std::filesystem::path> folders;
            for (const auto& file : files) {
                SyncFile(file);
                folders.insert(file.parent_path());
            }
            for (const auto& folder : folders) SyncFolder(folder);
            lock.lock();
            flushed_ = taken;
            changed_.notify_all();
            // A flush commits the file system's journal, and renames on other threads wait for that commit:
            // flushing again at once would hand the frame the latency this thread exists to keep off it.
            // Gathering a while first makes it one commit for every file saved meanwhile.
            lock.unlock();
            std::this_thread::sleep_for(kGatherTime);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::filesystem::path> pending_;
    unsigned long handed_ = 0, flushed_ = 0;
    bool started_ = false;
};

}  // namespace

void AtomicFile::SetFlushBeforeRenameWhenStepped(bool flush) {
    flushBeforeRenameWhenStepped = flush;
}

void AtomicFile::WaitForDeferredFlushes() {
    DeferredFlusher::Instance().WaitIdle();
}

bool AtomicFile::Write(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    // True for an empty path and for one ending in a slash, such as "saves/".
    if (path.filename().empty()) {
        SetError(error, "no file name in '" + path.string() + "'");
        return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetError(error, Describe("cannot write", path, EISDIR));
        return false;
    }
    std::filesystem::path temp = TemporarySibling(path);
    // O_EXCL makes the open fail rather than reuse a file already there under this name.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetError(error, Describe("cannot create", temp, errno));
        return false;
    }
    // Decided once, so a change of the flag midway cannot make the steps before and after the
    // rename disagree.
    const bool deferFlush = Clock::Instance().IsStepped() && !flushBeforeRenameWhenStepped;
    bool ok = WriteAll(fd, bytes) && (deferFlush || ::fsync(fd) == 0);
    // Saved at once, because close and unlink below may overwrite errno. It has meaning only when
    // ok is false.
    int err = errno;
    // Some write errors show up only at close, so a failed close fails the save; an earlier error
    // is kept in preference.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    // The target still has its old contents here, so dropping the temporary is all the cleanup
    // needed.
    if (!ok) {
        ::unlink(temp.c_str());
        SetError(error, Describe("cannot write", path, err));
        return false;
    }
    if (deferFlush)
        DeferredFlusher::Instance().Add(path);
    else
        SyncFolder(path.parent_path());
    return true;
}

bool AtomicFile::Read(const std::filesystem::path& path, std::string& out, std::string* error) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, Describe("cannot open", path, errno));
        return false;
    }
    struct stat st {};
    // Opening a directory read-only succeeds, so directories are turned away here. If fstat itself
    // fails, st is still zeroed and errno gives the reason.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        SetError(error, Describe("cannot read", path, err));
        return false;
    }
    std::string content;
    // The size is just a hint for the allocation; the loop reads to the end, so a file whose size
    // changed meanwhile still works.
    content.reserve(static_cast<size_t>(st.st_size));
    char buffer[8192];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            SetError(error, Describe("cannot read", path, err));
            return false;
        }
        if (n == 0) break;
        content.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    // Handed over after the last read, so a failure leaves out empty rather than partly filled.
    out = std::move(content);
    return true;
}

namespace {

// ".NAME.tmp-PID-N" as TemporarySibling makes it; the writer's id, or 0 for any other name.
pid_t WriterOf(const std::string& name) {
    if (name.size() < 2 || name[0] != '.') return 0;
    // The last marker counts, since the file's own name may contain ".tmp-".
    // ".save.dat.tmp-1234-7" gives 1234, while ".save.dat.tmp-1234" gives 0 for want of the
    // counter.
    const size_t tmp = name.rfind(".tmp-");
    if (tmp == std::string::npos || tmp < 2) return 0;
    const char* p = name.data() + tmp + 5;
    const char* end = name.data() + name.size();
    long pid = 0;
    unsigned long n = 0;
    auto [afterPid, e1] = std::from_chars(p, end, pid);
    // from_chars accepts a minus sign, and kill treats zero and negative ids as process groups, so
    // just positive ids pass.
    if (e1 != std::errc() || afterPid == p || afterPid == end || *afterPid != '-' || pid <= 0) return 0;
    auto [afterN, e2] = std::from_chars(afterPid + 1, end, n);
    if (e2 != std::errc() || afterN == afterPid + 1 || afterN != end) return 0;
    return static_cast<pid_t>(pid);
}

bool IsRunning(pid_t pid) {
    // Signal 0 delivers nothing and only tests for the process; EPERM means it exists but belongs
    // to another user. An id since reused by another process counts as running, so that leftover
    // stays.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

int AtomicFile::RemoveLeftovers(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Collected first and deleted after the walk, so the tree does not change under the iterator.
    std::vector<fs::path> stale;
    for (auto it =
             fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        // is_regular_file follows links, so links to regular files need the second test to be
        // skipped.
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
        const pid_t writer = WriterOf(it->path().filename().string());
        // This process's own temporaries are left alone, as another thread may be in the middle of
        // a Write.
        if (writer != 0 && writer != ::getpid() && !IsRunning(writer)) stale.push_back(it->path());
    }
    int removed = 0;
    for (const fs::path& path : stale) {
        std::error_code removeError;
        // remove returns false without an error when the file is already gone, so the count covers
        // files deleted here.
        if (fs::remove(path, removeError)) ++removed;
    }
    return removed;
}

}  // namespace Engine
