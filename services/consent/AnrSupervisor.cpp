/*
 * Drives a Java watchdog class through static calls on one handle, which Init creates only when
 * the settings enable it. Every watchdog method goes through Call, which does nothing without the
 * handle, so callers need not know how Init ended.
 */
#include "services/consent/AnrSupervisor.h"

#include <exception>
#include <memory>

#include "engine/core/StaticResets.h"
#include "engine/sdk/AndroidBridge.h"
#include "framework/logs/Log.h"
#include "services/consent/AnrSupervisorSettings.h"

namespace Keltra::AnrSupervising {

namespace {

const Logs::Log log("AnrSupervisor");

std::unique_ptr<Engine::Sdk::AndroidJavaClass> supervisor;

}  // namespace

void AnrSupervisor::Init() {
    const AnrSupervisorSettings* settings = AnrSupervisorSettings::instance;
    if (!settings) {
        log.Warning("no AnrSupervisorSettings record: the watchdog stays off", "Init");
        return;
    }
    if (!settings->enabled) return;
    try {
        supervisor = std::make_unique<Engine::Sdk::AndroidJavaClass>(kClassName);
    } catch (const std::exception& e) {
        log.Error(std::string("the watchdog class is not available: ") + e.what(), "Init");
        return;
    }
    // Creation comes before any start. With useAllTime false the watchdog is created but not
    // started until StartSupervising is called.
    Call("create", "Init");
    if (settings->useAllTime) StartSupervising();
}

void AnrSupervisor::StartSupervising() {
    Call("start", "StartSupervising");
}

void AnrSupervisor::StopSupervising() {
    Call("stop", "StopSupervising");
}

void AnrSupervisor::GenerateAnr() {
    // Supervision is requested first, so that the watchdog is watching when the main thread
    // blocks.
    StartSupervising();
    Call("generateANROnMainThreadTEST", "GenerateAnr");
}

bool AnrSupervisor::hasSupervisor() {
    return supervisor != nullptr;
}

void AnrSupervisor::ResetForTesting() {
    supervisor.reset();
}
TOLVARAN_STATIC_RESET(&AnrSupervisor::ResetForTesting);

void AnrSupervisor::Call(const char* method, const char* from) {
    if (!supervisor) return;
    try {
        supervisor->CallStatic(method);
    } catch (const std::exception& e) {
        // The from argument names the public method, so the log shows which request failed.
        log.Error(std::string("the watchdog's \"") + method + "\" failed: " + e.what(), from);
    }
}

}  // namespace Keltra::AnrSupervising
