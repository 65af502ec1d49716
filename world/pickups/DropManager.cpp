/*
 * Turns kill events into pickups: the listener filters the kill, a weighted draw chooses a row,
 * and the row's template is placed with a random amount. The running total of chances bounds the
 * draw, so the table must be replaced through its setter, which recomputes both together.
 */
#include "world/pickups/DropManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Template.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "world/pickups/BaseCollectable.h"

namespace Keltra::Pickups {

TOLVARAN_COMPONENT(DropManager, "DropManager");

namespace {
// Uniform in [low, high], both ends included, on the engine's generator (64-bit, so the full int range
// works).
int32_t UniformAmount(int32_t low, int32_t high) {
    if (high <= low) return low;
    // The width is computed in 64 bits because high - low can overflow 32. For 2 to 5 the span is
    // 4, the remainder 0 to 3, and the result 2 to 5.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
    return static_cast<int32_t>(low + static_cast<int64_t>(Engine::Random::NextU64() % span));
}
}  // namespace

void DropManager::Awake() {
    Events::EventSystem::RegisterEventListener(GameEvent::HumanKilled,
                                               Events::Listener::Of(this, &DropManager::OnHumanKilled));
    listening_ = true;
}

void DropManager::OnDestroy() {
    if (!listening_) return;
    Events::EventSystem::UnRegisterEventListener(GameEvent::HumanKilled,
                                                 Events::Listener::Of(this, &DropManager::OnHumanKilled));
    listening_ = false;
}

void DropManager::SetPossibleDrops(std::vector<DropItem> drops) {
    possibleDrops_ = std::move(drops);
    totalChances_ = 0.0f;
    for (const DropItem& item : possibleDrops_) totalChances_ += item.chance;
}

const DropItem* DropManager::PickDrop(float r) const {
    float sum = 0.0f;
    for (const DropItem& item : possibleDrops_) {
        sum += item.chance;
        // With chances 1 and 3, r = 0.5 takes the first row, r = 1 the second, and r = 4 none. The
        // strict comparison also keeps a row of zero chance from being drawn.
        if (sum > r) return &item;
    }
    return nullptr;
}

const DropItem* DropManager::GetRandomDrop() const {
    return PickDrop(Engine::Random::Range(0.0f, totalChances_));
}

Engine::GameObject* DropManager::Drop(const Engine::Vector3& position) {
    const DropItem* item = GetRandomDrop();
    if (!item || item->itemPrefab.empty()) return nullptr;
    std::shared_ptr<Engine::Template> prefab = Engine::Templates::Get(item->itemPrefab.key);
    if (!prefab) return nullptr;
    Engine::GameObject* drop = Engine::Instantiate(*prefab, position + Engine::Vector3::up() * kDropHeight,
                                                   Engine::Quaternion::identity());
    if (!drop) return nullptr;
    auto* collectable = drop->GetComponent<BaseCollectable>();
    // Without a collectable nothing could carry the amount or remove the object after a while, so
    // the new instance is discarded.
    if (!collectable) {
        Engine::Object::Destroy(drop);
        return nullptr;
    }
    collectable->amount = UniformAmount(item->minAmount, item->maxAmount);
    return drop;
}

void DropManager::OnHumanKilled(const Events::EventArgs<>* args) {
    const auto* kill = Events::ArgsAs<UnitKilledEventArgs>(args);
    if (!kill || kill->instigator == kWorldInstigator) return;
    Drop(kill->position);
}

}  // namespace Keltra::Pickups
