#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "framework/events/EventArgs.h"

namespace Keltra::Pickups {

// One row of the drop table: its relative weight and the pickup it places, with an amount in
// [minAmount, maxAmount]. A row without a template drops nothing.
struct DropItem {
    float chance = 0.0f;
    std::string itemName;
    Engine::AssetRef itemPrefab;
    int32_t minAmount = 0;
    int32_t maxAmount = 0;

    static void Reflect(Engine::Reflector<DropItem>& r) {
        r.Field("chance", &DropItem::chance)
            .Field("itemName", &DropItem::itemName)
            .Field("itemPrefab", &DropItem::itemPrefab)
            .Field("minAmount", &DropItem::minAmount)
            .Field("maxAmount", &DropItem::maxAmount);
    }
};

// Leaves a random pickup where a person was killed ("HumanKilled"), half a unit above the spot, drawn from
// the weighted table on the engine's seeded generator. Kills by the world (instigator "Other") drop nothing.
class DropManager : public Engine::Behaviour {
public:
    static constexpr const char* kWorldInstigator = "Other";
    static constexpr float kDropHeight = 0.5f;

    const char* TypeName() const override { return "DropManager"; }
    static void Reflect(Engine::Reflector<DropManager>& r) {
        r.Property<std::vector<DropItem>>(
            "possibleDrops", [](const DropManager& m) { return m.possibleDrops_; },
            [](DropManager& m, std::vector<DropItem> drops) { m.SetPossibleDrops(std::move(drops)); });
    }

    void Awake() override;
    void OnDestroy() override;

    const std::vector<DropItem>& possibleDrops() const { return possibleDrops_; }
    // Replaces the table and its total.
    void SetPossibleDrops(std::vector<DropItem> drops);
    float totalChances() const { return totalChances_; }

    // A row drawn with r uniform in [0, totalChances], or null.
    const DropItem* GetRandomDrop() const;
    // The first row whose running sum of chances exceeds `r`; null when none does.
    const DropItem* PickDrop(float r) const;
    // Places a pickup of the drawn row at `position` (raised by kDropHeight); the instance, or null.
    Engine::GameObject* Drop(const Engine::Vector3& position);

private:
    void OnHumanKilled(const Events::EventArgs<>* args);

    std::vector<DropItem> possibleDrops_;
    float totalChances_ = 0.0f;
    bool listening_ = false;
};

}  // namespace Keltra::Pickups
