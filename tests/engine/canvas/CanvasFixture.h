/*
 * Gives canvas tests a headless runtime with a fixed screen and short helpers that build a UI tree
 * and query it. MakeCanvas creates a root; Node, Stretch and ImageAt hang children under it or
 * under each other. Positions are in the parent's units, which equal screen pixels while the
 * canvas is unscaled. WorldRect and HitNames then read back where things ended up and what a point
 * hits.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasInput.h"
#include "engine/canvas/CanvasScaler.h"
#include "engine/canvas/CanvasSystem.h"
#include "engine/canvas/GraphicRaycaster.h"
#include "engine/canvas/Image.h"
#include "engine/canvas/RectTransform.h"
#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "tests/support/TestRuntime.h"

namespace CanvasTesting {

// A fresh headless runtime with a 1280 x 720 screen and helpers to build UI trees in code.
class CanvasTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // Expected coordinates in the tests depend on this size, for example a screen centre of
        // (640, 360).
        Engine::Screen::SetResolution(1280, 720, false);
        system = &Engine::CanvasSystem::Get();
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        // The screen size is static state that outlives the test, so the default is put back for
        // whichever test runs next.
        Engine::Screen::SetResolution(Engine::Screen::kDefaultWidth, Engine::Screen::kDefaultHeight, false);
    }

    Engine::GameObject* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0,
                                   bool raycaster = true) {
        Engine::GameObject* go = Engine::GameObject::Create(name);
        go->AddComponent<Engine::RectTransform>();
        auto* canvas = go->AddComponent<Engine::Canvas>();
        canvas->sortingOrder = sortingOrder;
        if (raycaster) go->AddComponent<Engine::GraphicRaycaster>();
        // Updates the canvas at once, so tests can send pointer events or build draw lists without
        // running a frame first.
        system->UpdateRootCanvas(canvas);
        return go;
    }

    // A node anchored at one point of its parent (anchorMin == anchorMax == anchor).
    Engine::GameObject* Node(const std::string& name, Engine::GameObject* parent, Engine::Vector2 anchor,
                             Engine::Vector2 anchoredPosition, Engine::Vector2 size,
                             Engine::Vector2 pivot = {0.5f, 0.5f}) {
        Engine::GameObject* go = Engine::GameObject::Create(name, parent->transform());
        auto* rt = go->AddComponent<Engine::RectTransform>();
        rt->SetAnchors(anchor, anchor);
        rt->SetPivot(pivot);
        // With both anchors at one point the size delta is the size itself. At anchor (0, 0) with
        // the default pivot, position (400, 300) and size (100, 80) cover x 350 to 450 and y 260
        // to 340.
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(anchoredPosition);
        return go;
    }

    // A node that fills its parent.
    Engine::GameObject* Stretch(const std::string& name, Engine::GameObject* parent) {
        Engine::GameObject* go = Engine::GameObject::Create(name, parent->transform());
        auto* rt = go->AddComponent<Engine::RectTransform>();
        rt->SetAnchors({0, 0}, {1, 1});
        // With stretched anchors the size delta is the difference from the parent's size, so zero
        // means an exact fit.
        rt->SetSizeDelta({0, 0});
        rt->SetAnchoredPosition({0, 0});
        return go;
    }

    // An image node: a hit target with a graphic.
    Engine::Image* ImageAt(const std::string& name, Engine::GameObject* parent, Engine::Vector2 center,
                           Engine::Vector2 size) {
        Engine::GameObject* go = Node(name, parent, {0, 0}, center, size);
        return go->AddComponent<Engine::Image>();
    }

    // Corners 0 and 2 are taken as lower left and upper right, which holds only for a rect that
    // isn't rotated or mirrored. The object must have a RectTransform.
    static Engine::Rect WorldRect(Engine::GameObject* go) {
        Engine::Vector3 c[4];
        go->GetComponent<Engine::RectTransform>()->GetWorldCorners(c);
        return Engine::Rect::MinMaxRect(c[0].x, c[0].y, c[2].x, c[2].y);
    }

    // Names of the objects hit at a point, nearest first.
    std::vector<std::string> HitNames(Engine::Vector2 p) {
        std::vector<std::string> names;
        for (const auto& hit : system->RaycastAll(p)) names.push_back(hit.gameObject->name);
        return names;
    }

    Engine::CanvasSystem* system = nullptr;
};

}  // namespace CanvasTesting
