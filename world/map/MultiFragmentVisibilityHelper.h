#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "world/map/MapFragment.h"

// Shows its object while at least one of the listed fragments is on (an object that straddles cells).
class MultiFragmentVisibilityHelper : public Engine::Behaviour {
public:
    std::vector<Engine::Handle<MapFragment>> fragments;

    const char* TypeName() const override { return "MultiFragmentVisibilityHelper"; }
    static void Reflect(Engine::Reflector<MultiFragmentVisibilityHelper>& r) {
        r.Field("fragments", &MultiFragmentVisibilityHelper::fragments);
    }

    int loadedFragments() const { return loadedFragments_; }

    void Awake() override;
    void OnDestroy() override;

private:
    void OnFragmentEnabled();
    void OnFragmentDisabled();
    void UpdateVisibility();

    int loadedFragments_ = 0;
};
