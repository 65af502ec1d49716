#pragma once
#include "engine/core/Component.h"

namespace Engine {

// Lives on a persistent hidden object and writes every pending save when the application pauses or quits
// (a phone may kill a paused application without another callback).
class StorageFlushHost : public Behaviour {
public:
    const char* TypeName() const override { return "StorageFlushHost"; }
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;
};

}  // namespace Engine
