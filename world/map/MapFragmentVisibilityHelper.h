#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vector2Int.h"
#include "framework/events/EventArgs.h"

// Shows its object only while the map cell under it is loaded. Until "GameLoadFinished" it answers the
// events of cell (0, 0); then it takes the cell of its own position and shows or hides itself at once. Put
// it on an object that starts active, so it is created with the scene.
class MapFragmentVisibilityHelper : public Engine::Behaviour {
public:
    Engine::Vector2Int objectMapFragment;

    const char* TypeName() const override { return "MapFragmentVisibilityHelper"; }

    void Awake() override;
    void OnDestroy() override;

private:
    void OnGameLoadFinished();
    void OnFragmentLoading(const Keltra::Events::EventArgs<>* args);
    void OnFragmentUnloading(const Keltra::Events::EventArgs<>* args);
    bool IsOwnCell(const Keltra::Events::EventArgs<>* args) const;
};
