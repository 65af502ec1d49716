/*
 * Gives drawing tests a small window, helpers that place a camera and simple shapes, and functions
 * to sample a frame and compare its colours. A test on WindowTest builds its scene after SetUp,
 * runs frames, reads the renderer's pixels, looks one up with At and judges it with SameColor.
 * TestWindow holds the window part separately, so that fixtures with another base can use it too.
 * The raw pointers the fixture exposes are borrowed and serve only between SetUp and TearDown.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PixelBuffer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"
#include "tests/support/TestRuntime.h"

namespace RenderTests {

// A small window (a real one under Xvfb, an off-screen one without a display) that the current runtime's
// renderer draws into; for fixtures of any kind. Open after the runtime is up, close after it is gone.
struct TestWindow {
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    void Open() {
        Engine::WindowOptions o;
        o.width = kWidth;
        o.height = kHeight;
        // Without vsync a frame does not wait for the display's refresh, which keeps tests that
        // run many frames quick.
        o.vsync = false;
        window = std::make_unique<Engine::Window>(o);
        renderer = Engine::RenderSystem::Current();
        renderer->AttachWindow(*window);
    }
    void Close() {
        window.reset();
        // The resolution is static state that outlives the window, so it is put back for whichever
        // test runs next.
        Engine::Screen::SetResolution(Engine::Screen::kDefaultWidth, Engine::Screen::kDefaultHeight, false);
    }

    std::unique_ptr<Engine::Window> window;
    // Not owned: it belongs to the runtime, and Close leaves the pointer as it is.
    Engine::RenderSystem* renderer = nullptr;
};

// A headless runtime drawn into a test window.
class WindowTest : public TestSupport::RuntimeTest {
protected:
    static constexpr int kWidth = TestWindow::kWidth;
    static constexpr int kHeight = TestWindow::kHeight;

    void SetUp() override {
        RuntimeTest::SetUp();
        view.Open();
        window = view.window.get();
        renderer = view.renderer;
    }
    void TearDown() override {
        // The reverse of the usual teardown order: the runtime goes first, so its renderer is
        // finished before the window it is attached to is destroyed.
        RuntimeTest::TearDown();
        view.Close();
    }

    Engine::Camera* MakeCamera(Engine::Vector3 position, Engine::Vector3 lookAt, Engine::Color background) {
        Engine::GameObject* go = Engine::GameObject::Create("Main Camera");
        go->tag = "MainCamera";
        go->transform()->SetPosition(position);
        go->transform()->LookAt(lookAt);
        Engine::Camera* cam = go->AddComponent<Engine::Camera>();
        cam->backgroundColor = background;
        return cam;
    }

    // Unlit unless asked, so that a test can compare a pixel with the material colour directly,
    // with no light to account for.
    Engine::MeshRenderer* Shape(const std::string& name, Engine::PrimitiveType type, Engine::Vector3 position,
                                Engine::Color color, bool lit = false) {
        Engine::GameObject* go = Engine::GameObject::Create(name);
        go->transform()->SetPosition(position);
        go->AddComponent<Engine::MeshFilter>()->mesh = Engine::Mesh::Primitive(type);
        Engine::MeshRenderer* r = go->AddComponent<Engine::MeshRenderer>();
        r->material.color = color;
        r->material.lit = lit;
        return r;
    }

    TestWindow view;
    Engine::Window* window = nullptr;
    Engine::RenderSystem* renderer = nullptr;
};

// Takes the result of WorldToScreenPoint as it is and ignores its depth. Flooring picks the pixel
// that contains the point: 159.7 gives 159, and -0.3 gives -1 where a bare cast would give 0.
inline Engine::Color32 At(const Engine::PixelBuffer& frame, Engine::Vector3 screen) {
    return frame.GetPixel(static_cast<int>(std::floor(screen.x)), static_cast<int>(std::floor(screen.y)));
}

// Channel by channel within `tolerance` of the expected colour (alpha is not compared).
inline ::testing::AssertionResult SameColor(Engine::Color32 actual, Engine::Color expected,
                                            int tolerance = 2) {
    // The expected colour goes through the same conversion to integer channels, so the tolerance
    // counts whole channel steps.
    const Engine::Color32 e(expected);
    // Differences are kept as int because a channel darker than expected gives a negative value.
    const int d[3] = {actual.r - e.r, actual.g - e.g, actual.b - e.b};
    for (int v : d)
        if (std::abs(v) > tolerance)
            return ::testing::AssertionFailure()
                   << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
                   << "), expected (" << int(e.r) << ", " << int(e.g) << ", " << int(e.b) << ")";
    return ::testing::AssertionSuccess();
}

}  // namespace RenderTests
