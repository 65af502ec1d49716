/*
 * Hosts Dear ImGui in the game window. Attach creates the context and backends and forwards SDL
 * events to them, OnRender runs a whole ImGui frame through the registered panels, and Detach
 * takes everything down. window_ doubles as the attached flag: while it is null, rendering and
 * keyboard queries skip ImGui, which has no context then.
 */
#include "engine/render/DebugOverlay.h"

#include <SDL.h>

#include "engine/render/Window.h"

#ifndef TOLVARAN_RELEASE
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#endif

namespace Engine {

DebugOverlay::~DebugOverlay() {
    Detach();
}

DebugOverlay* DebugOverlay::Find() {
    Runtime* r = Runtime::Current();
    return r ? r->GetSystem<DebugOverlay>() : nullptr;
}

void DebugOverlay::Attach(Window& window) {
#ifndef TOLVARAN_RELEASE
    if (window_) return;
    window_ = &window;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // nothing written next to the game
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(window.sdlWindow(), window.glContext());
    ImGui_ImplOpenGL3_Init("#version 330 core");
    listener_ = Window::AddEventListener([](const SDL_Event& e) { ImGui_ImplSDL2_ProcessEvent(&e); });
#else
    (void)window;
#endif
}

void DebugOverlay::Detach() {
#ifndef TOLVARAN_RELEASE
    if (!window_) return;
    // The listener goes first, so no event can reach a backend that is already shut down.
    Window::RemoveEventListener(listener_);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    window_ = nullptr;
#endif
}

int DebugOverlay::AddPanel(std::function<void()> draw) {
    // Tokens start at 1 and also set the drawing order.
    panels_[++nextPanel_] = std::move(draw);
    return nextPanel_;
}

void DebugOverlay::RemovePanel(int token) {
    panels_.erase(token);
}

bool DebugOverlay::WantsKeyboard() const {
#ifndef TOLVARAN_RELEASE
    return window_ && ImGui::GetIO().WantCaptureKeyboard;
#else
    return false;
#endif
}

void DebugOverlay::OnRender() {
#ifndef TOLVARAN_RELEASE
    if (!window_) return;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    // Iterates over a copy, so a panel may add or remove panels while drawing.
    auto panels = panels_;
    for (auto& [token, draw] : panels) draw();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
#endif
}

}  // namespace Engine
