/*
 * Shows text from a callback in a small ImGui window of its own, drawn through the developer
 * overlay. The constructor registers a panel that calls Draw and the destructor removes it, so the
 * panel's captured pointer must not outlive the label. Draw asks the callback for the text anew
 * each time.
 */
#include "gameflow/debug/DebugLabel.h"

#include <cstdint>
#include <cstdio>

#include "engine/render/DebugOverlay.h"
#include "engine/render/Screen.h"

#ifndef TOLVARAN_RELEASE
#include <imgui.h>
#endif

namespace Keltra::Debugging {

namespace {
constexpr float kTop = 40.0f;
constexpr float kWidth = 200.0f;
constexpr float kHeight = 50.0f;
constexpr float kFontSize = 40.0f;
}  // namespace

// The object's address keeps the window name unique among living labels; ImGui does not display
// what follows "##".
DebugLabel::DebugLabel(std::function<std::string()> text)
    : text_(std::move(text)), name_("##DebugLabel" + std::to_string(reinterpret_cast<std::uintptr_t>(this))) {
    if (auto* overlay = Engine::DebugOverlay::Find()) panel_ = overlay->AddPanel([this] { Draw(); });
}

DebugLabel::~DebugLabel() {
    // Still -1 when no overlay existed at construction, so there is nothing to remove.
    if (panel_ < 0) return;
    if (auto* overlay = Engine::DebugOverlay::Find()) overlay->RemovePanel(panel_);
}

std::string DebugLabel::FormatVector(Engine::Vector3 v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return text;
}

std::string DebugLabel::FormatNumber(float value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

void DebugLabel::Draw() const {
#ifndef TOLVARAN_RELEASE
    std::string text = text_();
    // Must come before Begin, which needs a matching End; returning here leaves no window at all.
    if (text.empty()) return;
    ImGui::SetNextWindowPos(ImVec2(Engine::Screen::width() / 4.0f, kTop));
    ImGui::SetNextWindowSize(ImVec2(kWidth, kHeight));
    ImGui::SetNextWindowBgAlpha(0.0f);
    ImGui::Begin(name_.c_str(), nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoNav);
    // The scale is relative to the loaded font: a 20 pixel font gets 2.0 to reach 40.
    ImGui::SetWindowFontScale(kFontSize / ImGui::GetFont()->FontSize);
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 255, 255, 255));
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopStyleColor();
    ImGui::End();
#endif
}

}  // namespace Keltra::Debugging
