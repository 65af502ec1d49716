/*
 * Adds console commands that inspect and drive the consent window and the Android bridge. The
 * consent commands look up the live scene script through ConsentSceneScript::Current on each call,
 * so they keep no pointer between calls and can run in any scene. The button commands invoke the
 * button's own click signal, so a scripted press reaches the handlers connected to it. The bridge
 * command checks its own words and prints a usage line for those it does not accept.
 */
#include "services/consent/ConsentCommands.h"

#include <string>
#include <vector>

#include "engine/sdk/AndroidBridge.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"
#include "services/consent/ConsentManager.h"
#include "services/consent/ConsentSceneScript.h"

namespace Keltra::Consent {

namespace {

using Args = std::vector<std::string>;

const Logs::Log log("Consent");
const Logs::Log bridgeLog("AndroidBridge");

const char* YesNo(bool value) {
    return value ? "yes" : "no";
}

void Info(const Args&) {
    ConsentSceneScript* script = ConsentSceneScript::Current();
    // "none" means there is no live script; "hidden" means there is one, but its window is unset
    // or inactive.
    const char* window = !script ? "none" : script->windowShown() ? "shown" : "hidden";
    log.Info(std::string("consent asked=") + YesNo(ConsentManager::WasConsentAsked()) +
             " granted=" + YesNo(ConsentManager::IsConsentGranted()) + " window=" + window);
    if (script && script->windowShown()) {
        const Engine::Text* label = script->consentInfoLabel.Get();
        // The label is preferred because it holds what is really on screen; the text is built
        // afresh only when no label is set.
        log.Info("consent text: " + (label ? label->text() : script->GetConsentText()));
    }
}

// A press of one of the window's buttons, as a click would make it.
void Press(Engine::Handle<Engine::Button> ConsentSceneScript::*button, const char* what) {
    ConsentSceneScript* script = ConsentSceneScript::Current();
    // The member pointer picks the button, so both commands share this code, and its handle is
    // resolved anew at each press.
    Engine::Button* target = script ? (script->*button).Get() : nullptr;
    if (!script || !script->windowShown() || !target || !target->IsInteractable()) {
        log.Warning("no consent window", what);
        return;
    }
    target->onClick.Invoke();
}

void Bridge(const Args& args) {
    // The word count must match exactly: "log" with a further word falls through to the usage
    // line.
    if (args.size() == 1 && args[0] == "log") {
        const std::vector<std::string> calls = Engine::Sdk::AndroidBridge::Calls();
        if (calls.empty()) bridgeLog.Info("android.sdk no calls");
        for (const std::string& call : calls) bridgeLog.Info("android.sdk call " + call);
        return;
    }
    if (args.size() == 2 && args[0] == "missing") {
        Engine::Sdk::AndroidBridge::RemoveClass(args[1]);
        bridgeLog.Info("android.sdk missing " + args[1]);
        return;
    }
    bridgeLog.Warning("usage: android.sdk log | android.sdk missing CLASS", "android.sdk");
}

}  // namespace

void ConsentCommands::Register() {
    using Commands::CommandConsole;
    CommandConsole::RegisterCommand("consent.info", &Info, "consent.info");
    CommandConsole::RegisterCommand(
        "consent.accept", [](const Args&) { Press(&ConsentSceneScript::acceptButton, "consent.accept"); },
        "consent.accept");
    CommandConsole::RegisterCommand(
        "consent.learnmore",
        [](const Args&) { Press(&ConsentSceneScript::learnMoreButton, "consent.learnmore"); },
        "consent.learnmore");
    CommandConsole::RegisterCommand("android.sdk", &Bridge, "android.sdk log | android.sdk missing CLASS");
}

}  // namespace Keltra::Consent
