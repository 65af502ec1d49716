#pragma once
#include "tests/support/TestRuntime.h"

namespace PhysicsTest {

// A headless runtime whose frames are exactly one fixed step long.
class PhysicsFixture : public TestSupport::RuntimeTest {
protected:
    Engine::RuntimeOptions Options() override {
        Engine::RuntimeOptions o;
        o.frameDelta = 0.02;
        return o;
    }
    void Steps(int n) { Frames(n); }
};

}  // namespace PhysicsTest
