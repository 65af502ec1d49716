#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine::Sdk {

// A failed call into the Android bridge: an unknown class or a method the class does not have.
class AndroidJavaException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A handle to a class of the application package, for static calls without arguments. Made by the bridge;
// making one for a class the package does not hold throws AndroidJavaException, as the platform does.
class AndroidJavaClass {
public:
    explicit AndroidJavaClass(const std::string& className);

    const std::string& className() const { return className_; }
    // Throws AndroidJavaException when the class has no such method (or was removed since).
    void CallStatic(const std::string& method) const;

private:
    std::string className_;
};

// Stands in for the Java side on this platform: a registry of simulated classes, each with its static
// methods, that records every call reaching a class, in order ("ANRSupervisor.create"). Nothing runs on a
// device. The package holds "ANRSupervisor" ("create", "start", "stop", "generateANROnMainThreadTEST") unless
// a test or script removes it. Safe from any thread.
class AndroidBridge {
public:
    // Adds (or replaces) a simulated class.
    static void DefineClass(const std::string& className, std::vector<std::string> staticMethods);
    // The package no longer holds the class: making a handle to it fails inside the bridge.
    static void RemoveClass(const std::string& className);
    static bool HasClass(const std::string& className);

    // "CLASS.METHOD" of every call that reached a class, oldest first.
    static std::vector<std::string> Calls();

    // Back to the package as shipped, with no calls recorded (tests).
    static void ResetForTesting();

private:
    friend class AndroidJavaClass;
    static void Call(const std::string& className, const std::string& method);
};

}  // namespace Engine::Sdk
