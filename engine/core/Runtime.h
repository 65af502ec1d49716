#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Engine {

class World;

// An engine service with hooks into the frame loop (physics, input, rendering, UI, audio).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void OnFrameStart() {}
    virtual void OnInput() {}
    // Called once per fixed step after every FixedUpdate: step the simulation and dispatch its callbacks.
    virtual void OnFixedStep(float dt) {}
    // After LateUpdate and the end-of-frame routines.
    virtual void OnUIPass() {}
    virtual void OnRender() {}
    virtual void OnFrameEnd() {}
    // Lower runs first within each hook.
    virtual int SystemOrder() const { return 0; }
};

struct RuntimeOptions {
    bool headless = true;
    double frameDelta = 1.0 / 60.0;  // headless real delta per frame
    uint64_t seed = 0;
    bool steppedClock = true;  // headless default; the windowed game uses the steady clock
};

// The frame loop. One runtime is current at a time; tests make their own.
class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime* Current();

    // Runs one frame. Headless: advances the clock by the frame delta. Windowed: `realDelta` is the measured
    // one.
    void Tick();
    void Tick(double realDelta);
    void RunFrames(int frames);
    // Runs frames until `done` is true or `maxFrames` have run; returns whether `done` became true.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 100000);

    const RuntimeOptions& options() const { return options_; }
    World& world() { return *world_; }

    template <class T>
    T* GetSystem() {
        auto it = systems_.find(typeid(T));
        return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <class T, class... A>
    T& GetOrAddSystem(A&&... args) {
        if (T* s = GetSystem<T>()) return *s;
        auto sys = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = sys.get();
        AddSystemInternal(typeid(T), std::move(sys));
        return *raw;
    }

    bool quitRequested() const { return quitRequested_; }
    int exitCode() const { return exitCode_; }
    void RequestQuit(int code = 0) {
        quitRequested_ = true;
        exitCode_ = code;
    }
    bool isQuitting() const { return quitting_; }
    // Runs OnApplicationQuit on every component (once).
    void NotifyQuit();

    // Hooks for callers that need a point in the frame without writing a system (console scripts, tests).
    std::vector<std::function<void()>> frameStartHooks;

private:
    friend class Application;
    void AddSystemInternal(std::type_index type, std::unique_ptr<EngineSystem> system);

    RuntimeOptions options_;
    std::unique_ptr<World> world_;
    std::unordered_map<std::type_index, std::unique_ptr<EngineSystem>> systems_;
    std::vector<EngineSystem*> systemOrder_;
    std::vector<std::type_index> systemCreation_;
    // Reused each frame: the snapshot a hook walks, and the copy of the frame-start hooks.
    std::vector<EngineSystem*> tickSystems_;
    std::vector<std::function<void()>> tickHooks_;
    bool quitRequested_ = false;
    bool quitting_ = false;
    int exitCode_ = 0;
    Runtime* previous_ = nullptr;
};

}  // namespace Engine
