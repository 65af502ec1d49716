/*
 * Puts a command line over the game in development builds and feeds what is typed to
 * CommandConsole::ProcessCommand. Install hooks up a panel drawn by DrawConsole, a window listener
 * running OnKey and a log sink placed in front of the earlier one; Uninstall takes all three off
 * again. These parts meet in one file-wide `state`: OnKey sets flags there that a later draw or
 * text event uses up. With TOLVARAN_RELEASE defined both functions are empty.
 */
#include "framework/logs/ConsoleOverlay.h"

#include "engine/render/DebugOverlay.h"

#ifndef TOLVARAN_RELEASE
#include <SDL.h>
#include <imgui.h>

#include <deque>
#include <mutex>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Window.h"
#include "framework/events/EventSystem.h"
#include "framework/logs/CommandConsole.h"
#endif

namespace Keltra::Commands {

#ifndef TOLVARAN_RELEASE
namespace {

// Keeps the last log lines for the console while passing every line on to the sink that was there before.
class TeeSink : public Engine::LogSink {
public:
    explicit TeeSink(Engine::LogSink* next) : next_(next) {}
    void Write(Engine::LogLevel level, const std::string& line) override {
        {
            // The lock covers the history only and ends before the line is passed on, so a slow
            // sink does not hold up Lines(), and a sink that logs again does not deadlock here.
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
            if (lines_.size() > 12) lines_.pop_front();
        }
        // With no earlier sink the line goes to a console sink owned by the tee, so installing the
        // overlay does not silence the log.
        if (next_)
            next_->Write(level, line);
        else
            fallback_.Write(level, line);
    }
    std::deque<std::string> Lines() {
        std::lock_guard lock(mutex_);
        // A copy, so the panel can walk it without the lock while other threads keep logging.
        return lines_;
    }
    Engine::LogSink* next() const { return next_; }

private:
    Engine::LogSink* next_;
    Engine::ConsoleLogSink fallback_;
    std::mutex mutex_;
    std::deque<std::string> lines_;
};

struct State {
    Engine::DebugOverlay* overlay = nullptr;
    int panel = 0;
    int keyListener = 0;
    TeeSink* tee = nullptr;
    char line[256] = {};
    bool focusNext = false;
    bool swallowText = false;
};
State state;

void DrawConsole() {
    if (!CommandConsole::IsShown()) return;
    ImGuiIO& io = ImGui::GetIO();
    const float height = 260.0f;
    ImGui::SetNextWindowPos(ImVec2(0, io.DisplaySize.y - height));
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x, height));
    ImGui::SetNextWindowBgAlpha(0.85f);
    ImGui::Begin("ConsoleObjects", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
    if (state.tee)
        for (const std::string& l : state.tee->Lines()) ImGui::TextUnformatted(l.c_str());
    ImGui::Separator();
    // The focus call applies to the next widget, so it has to come right before InputText. The
    // flag is cleared at once; otherwise focus would be forced every frame.
    if (state.focusNext) {
        ImGui::SetKeyboardFocusHere();
        state.focusNext = false;
    }
    ImGui::SetNextItemWidth(-1);
    if (ImGui::InputText("##InputFieldObject", state.line, sizeof state.line,
                         ImGuiInputTextFlags_EnterReturnsTrue)) {
        std::string typed = state.line;
        state.line[0] = '\0';
        CommandConsole::ProcessCommand(typed);
        // Enter takes the focus off the input field, so it is asked for again on the next draw.
        state.focusNext = true;
    }
    for (const std::string& hint : CommandConsole::UpdateHints(state.line))
        ImGui::TextColored(ImVec4(0.6f, 0.8f, 1.0f, 1.0f), "%s", hint.c_str());
    ImGui::End();
}

void OnKey(const SDL_Event& e) {
    // The backquote that opens or closes the console never reaches the input line.
    if (e.type == SDL_TEXTINPUT && state.swallowText && std::string(e.text.text) == "`") {
        state.swallowText = false;
        return;
    }
    // Repeats are ignored, or holding the backquote would open and close the console over and
    // over.
    if (e.type != SDL_KEYDOWN || e.key.repeat) return;
    if (e.key.keysym.scancode == SDL_SCANCODE_GRAVE) {
        state.swallowText = true;
        if (CommandConsole::IsShown()) {
            CommandConsole::Close();
        } else {
            Events::EventSystem::CallEvent("TildePressed");
            state.focusNext = true;
        }
    } else if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE && CommandConsole::IsShown()) {
        CommandConsole::Close();
    }
}

}  // namespace

void ConsoleOverlay::Install(Engine::DebugOverlay& overlay) {
    if (state.overlay) return;
    state.overlay = &overlay;
    state.panel = overlay.AddPanel(&DrawConsole);
    state.keyListener = Engine::Window::AddEventListener(&OnKey);
    // Called for its return value: the replaced sink is needed before the tee that forwards to it
    // can be built.
    Engine::LogSink* previous = Engine::EngineLog::SetSink(nullptr);
    state.tee = new TeeSink(previous);
    Engine::EngineLog::SetSink(state.tee);
}

void ConsoleOverlay::Uninstall() {
    if (!state.overlay) return;
    // The overlay may already be gone, so the stored pointer is compared with the live one before
    // it is used.
    if (Engine::DebugOverlay::Find() == state.overlay) state.overlay->RemovePanel(state.panel);
    Engine::Window::RemoveEventListener(state.keyListener);
    // The earlier sink goes back in before the tee is deleted, so the log is not left pointing at
    // a freed object.
    Engine::EngineLog::SetSink(state.tee->next());
    delete state.tee;
    state = State{};
}

#else
void ConsoleOverlay::Install(Engine::DebugOverlay&) {}
void ConsoleOverlay::Uninstall() {}
#endif

}  // namespace Keltra::Commands
