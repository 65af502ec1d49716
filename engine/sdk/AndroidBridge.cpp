/*
 * Keeps a mutex-guarded table of simulated Java classes and a log of the static calls that reached
 * them. AndroidJavaClass checks the table once when a handle is made, and its CallStatic goes
 * through AndroidBridge::Call, which checks again before it logs. The mutex is not recursive, so
 * code holding it must not call back into AndroidBridge.
 */
#include "engine/sdk/AndroidBridge.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "engine/core/StaticResets.h"

namespace Engine::Sdk {

namespace {

struct Package {
    std::mutex mutex;
    std::map<std::string, std::vector<std::string>> classes;
    std::vector<std::string> calls;

    Package() { Ship(); }
    // Takes no lock itself: the constructor runs before the package can be shared, and
    // ResetForTesting already holds the mutex.
    void Ship() {
        classes.clear();
        classes["ANRSupervisor"] = {"create", "start", "stop", "generateANROnMainThreadTEST"};
        calls.clear();
    }
};

// Built on first use, exactly once even when several threads arrive together.
Package& P() {
    static Package package;
    return package;
}

}  // namespace

AndroidJavaClass::AndroidJavaClass(const std::string& className) : className_(className) {
    if (!AndroidBridge::HasClass(className))
        throw AndroidJavaException("java.lang.ClassNotFoundException: " + className);
}

void AndroidJavaClass::CallStatic(const std::string& method) const {
    AndroidBridge::Call(className_, method);
}

void AndroidBridge::DefineClass(const std::string& className, std::vector<std::string> staticMethods) {
    std::lock_guard lock(P().mutex);
    P().classes[className] = std::move(staticMethods);
}

void AndroidBridge::RemoveClass(const std::string& className) {
    std::lock_guard lock(P().mutex);
    P().classes.erase(className);
}

bool AndroidBridge::HasClass(const std::string& className) {
    std::lock_guard lock(P().mutex);
    return P().classes.count(className) > 0;
}

std::vector<std::string> AndroidBridge::Calls() {
    std::lock_guard lock(P().mutex);
    return P().calls;
}

void AndroidBridge::ResetForTesting() {
    std::lock_guard lock(P().mutex);
    P().Ship();
}
TOLVARAN_STATIC_RESET(&AndroidBridge::ResetForTesting);

void AndroidBridge::Call(const std::string& className, const std::string& method) {
    std::lock_guard lock(P().mutex);
    auto it = P().classes.find(className);
    // The class may have been removed after the handle was made, so it is looked up again here.
    // Both throws come before the push_back, so a refused call leaves no record.
    if (it == P().classes.end()) throw AndroidJavaException("java.lang.ClassNotFoundException: " + className);
    if (std::find(it->second.begin(), it->second.end(), method) == it->second.end())
        throw AndroidJavaException("java.lang.NoSuchMethodError: " + className + "." + method);
    P().calls.push_back(className + "." + method);
}

}  // namespace Engine::Sdk
