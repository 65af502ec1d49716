/*
 * Decides where the application's files live and writes pending saves on request. Without an
 * override a root is worked out from the environment at each call. FlushAll runs the handlers in
 * order of registration, since tokens rise and the map is sorted, and saves the preferences last,
 * so what a handler changes in them is written too.
 */
#include "engine/storage/Storage.h"

#include <cstdlib>
#include <exception>
#include <map>
#include <mutex>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/StorageFlushHost.h"

namespace Engine {

namespace {

std::mutex rootsMutex;
std::filesystem::path persistentOverride;
std::filesystem::path temporaryOverride;

std::mutex flushMutex;
std::map<int, std::function<void()>> flushHandlers;
int nextFlushToken = 1;

Handle<GameObject> flushHost;

// An XDG variable counts only when it holds an absolute path.
std::filesystem::path FromEnvironment(const char* variable) {
    // Unset, empty and relative values all give an empty path, which sends the caller to its next
    // choice: with XDG_DATA_HOME=data the persistent root comes from HOME.
    const char* value = std::getenv(variable);
    if (!value || !*value) return {};
    std::filesystem::path p(value);
    return p.is_absolute() ? p : std::filesystem::path{};
}

std::filesystem::path DefaultPersistentRoot() {
    if (auto xdg = FromEnvironment("XDG_DATA_HOME"); !xdg.empty()) return xdg / "tolvaran";
    if (auto home = FromEnvironment("HOME"); !home.empty()) return home / ".local" / "share" / "tolvaran";
    return std::filesystem::temp_directory_path() / "tolvaran-data";
}

std::filesystem::path DefaultTemporaryRoot() {
    if (auto xdg = FromEnvironment("XDG_CACHE_HOME"); !xdg.empty()) return xdg / "tolvaran";
    return std::filesystem::temp_directory_path() / "tolvaran";
}

}  // namespace

std::filesystem::path Storage::PersistentRoot() {
    std::lock_guard lock(rootsMutex);
    return persistentOverride.empty() ? DefaultPersistentRoot() : persistentOverride;
}

std::filesystem::path Storage::TemporaryRoot() {
    std::lock_guard lock(rootsMutex);
    return temporaryOverride.empty() ? DefaultTemporaryRoot() : temporaryOverride;
}

void Storage::SetPersistentRoot(const std::filesystem::path& path) {
    {
        std::lock_guard lock(rootsMutex);
        // Made absolute now, so a later change of working directory does not move the root. An
        // empty path stays empty, which PersistentRoot takes as no override.
        persistentOverride = path.empty() ? path : std::filesystem::absolute(path);
    }
    // Called after rootsMutex is released. Preferences::Store takes its own mutex and then
    // rootsMutex through PersistentRoot, so holding them here in the opposite order could
    // deadlock.
    Preferences::Reopen();
}

void Storage::SetTemporaryRoot(const std::filesystem::path& path) {
    std::lock_guard lock(rootsMutex);
    temporaryOverride = path.empty() ? path : std::filesystem::absolute(path);
}

void Storage::ResetRoots() {
    {
        std::lock_guard lock(rootsMutex);
        persistentOverride.clear();
        temporaryOverride.clear();
    }
    Preferences::Reopen();
}

int Storage::AddFlushHandler(std::function<void()> handler) {
    std::lock_guard lock(flushMutex);
    // Tokens count up and are not reused, so removing one twice cannot drop another saver's
    // handler.
    int token = nextFlushToken++;
    flushHandlers[token] = std::move(handler);
    return token;
}

void Storage::RemoveFlushHandler(int token) {
    std::lock_guard lock(flushMutex);
    flushHandlers.erase(token);
}

void Storage::FlushAll() {
    // The handlers are copied and run without flushMutex, so one may add or remove handlers
    // without deadlocking. Such changes count from the next FlushAll.
    std::vector<std::function<void()>> handlers;
    {
        std::lock_guard lock(flushMutex);
        for (auto& [token, handler] : flushHandlers) handlers.push_back(handler);
    }
    for (auto& handler : handlers) {
        // A handler that throws a std::exception is logged, and the remaining handlers and the
        // preferences still get their turn.
        try {
            handler();
        } catch (const std::exception& e) {
            EngineLog::Error(std::string("[Storage] a flush failed: ") + e.what());
        }
    }
    Preferences::SaveIfChanged();
}

void Storage::InstallFlushHost() {
    if (flushHost || !Runtime::Current()) return;
    GameObject* go = GameObject::Create("StorageFlushHost");
    go->AddComponent<StorageFlushHost>();
    Object::DontDestroyOnLoad(go);
    flushHost.Reset(go);
}

}  // namespace Engine
