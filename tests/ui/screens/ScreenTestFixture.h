/*
 * Gives the screen tests a fixed 1280 x 720 screen, helpers that build canvases and images, and a
 * record of event names. The observer adds each name to one list as it is raised, and Count reads
 * that list. Set-up creates the runtime before the observer is added, and tear-down removes the
 * observer before the runtime goes, so events raised while the runtime shuts down are not
 * recorded.
 */
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasSystem.h"
#include "engine/canvas/GraphicRaycaster.h"
#include "engine/canvas/Image.h"
#include "engine/canvas/RectTransform.h"
#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "framework/events/EventSystem.h"
#include "tests/support/TestRuntime.h"

namespace UiTesting {

// A headless runtime with a 1280 x 720 canvas screen that records every raised event name.
class ScreenTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Engine::Screen::SetResolution(1280, 720, false);
        // The callback holds a pointer to this fixture, so it has to be removed before the fixture
        // is destroyed.
        observer = Keltra::Events::EventSystem::AddRaiseObserver(
            [this](std::string_view name) { raised.emplace_back(name); });
    }
    void TearDown() override {
        Keltra::Events::EventSystem::RemoveRaiseObserver(observer);
        RuntimeTest::TearDown();
        // The resolution is shared by the whole process, so it is put back for tests that expect
        // the default size.
        Engine::Screen::SetResolution(Engine::Screen::kDefaultWidth, Engine::Screen::kDefaultHeight, false);
    }

    int Count(const std::string& name) const {
        return static_cast<int>(std::count(raised.begin(), raised.end(), name));
    }

    Engine::GameObject* MakeCanvas(const std::string& name, int sortingOrder) {
        Engine::GameObject* go = Engine::GameObject::Create(name);
        go->AddComponent<Engine::RectTransform>();
        auto* canvas = go->AddComponent<Engine::Canvas>();
        canvas->sortingOrder = sortingOrder;
        go->AddComponent<Engine::GraphicRaycaster>();
        // Updates the canvas here instead of leaving it to a frame, as some tests cast rays before
        // running one.
        Engine::CanvasSystem::Get().UpdateRootCanvas(canvas);
        return go;
    }

    // An image that fills its parent.
    Engine::Image* FullScreenImage(const std::string& name, Engine::GameObject* parent) {
        Engine::GameObject* go = Engine::GameObject::Create(name, parent->transform());
        auto* rt = go->AddComponent<Engine::RectTransform>();
        // Anchors at opposite corners with no extra size give the parent's own size: 1280 x 720
        // under a root canvas on this screen.
        rt->SetAnchors({0, 0}, {1, 1});
        rt->SetSizeDelta({0, 0});
        return go->AddComponent<Engine::Image>();
    }

    // The name of the nearest object a pointer at `p` hits, "" when none.
    std::string TopHit(Engine::Vector2 p) {
        auto hits = Engine::CanvasSystem::Get().RaycastAll(p);
        return hits.empty() ? std::string() : hits.front().gameObject->name;
    }

    // Names in the order they were raised, requests and answers alike. It grows until a test
    // clears it.
    std::vector<std::string> raised;
    // The id needed to remove the observer again.
    int observer = 0;
};

}  // namespace UiTesting
