/*
 * Moves the player to a named point on a console command and keeps one extra point in step with
 * route guidance. The guidance events write that point into teleportationPoints, and
 * goToPointIndex remembers its slot, with -1 for none. OnTpCommand searches the same list, works
 * out the position at that moment and hands it to MoveTo together with the vehicle or character to
 * move. Awake and OnDestroy must mirror each other, as the listeners and the command are tied to
 * this component.
 */
#include "gameflow/spawning/TeleportManager.h"

#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/physics/Rigidbody.h"
#include "framework/contracts/IVehicle.h"
#include "framework/contracts/Player.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/logs/CommandConsole.h"
#include "gameflow/player/PlayerCharacter.h"

namespace Keltra::Spawning {

TOLVARAN_COMPONENT(TeleportManager, "TeleportManager");

namespace {
using Events::EventArgs;
using Events::EventSystem;
using Events::Listener;

const Engine::Vector3 kAbove{0, 1, 0};

#ifndef TOLVARAN_RELEASE
constexpr const char* kCommand = "tp";
// The manager that registered "tp" last; only that one removes it.
Engine::Handle<TeleportManager> commandOwner;
#endif

void MoveTo(Engine::Transform* moved, const Engine::Vector3& position) {
    moved->SetPosition(position);
    // A body keeps no speed from before the jump.
    if (auto* body = moved->gameObject()->GetComponent<Engine::Rigidbody>()) {
        body->SetVelocity(Engine::Vector3::zero());
        body->SetAngularVelocity(Engine::Vector3::zero());
    }
}
}  // namespace

void TeleportManager::Awake() {
    EventSystem::RegisterEventListener(GameEvent::DirectionSetTarget,
                                       Listener::Of(this, &TeleportManager::OnDirectionSetTarget));
    EventSystem::RegisterEventListener(GameEvent::DirectionClearTarget,
                                       Listener::Of(this, &TeleportManager::OnDirectionClearTarget));
#ifndef TOLVARAN_RELEASE
    commandOwner = this;
    Commands::CommandConsole::RegisterCommand(
        kCommand,
        [self = Engine::Handle<TeleportManager>(this)](const std::vector<std::string>& args) {
            if (TeleportManager* manager = self.Get()) manager->OnTpCommand(args);
        },
        "tp NAME");
#endif
}

void TeleportManager::OnDestroy() {
    EventSystem::UnRegisterEventListener(GameEvent::DirectionSetTarget,
                                         Listener::Of(this, &TeleportManager::OnDirectionSetTarget));
    EventSystem::UnRegisterEventListener(GameEvent::DirectionClearTarget,
                                         Listener::Of(this, &TeleportManager::OnDirectionClearTarget));
#ifndef TOLVARAN_RELEASE
    // If another manager has registered since, the command belongs to that one and stays.
    if (commandOwner.Id() == Id()) {
        Commands::CommandConsole::UnRegisterCommand(kCommand);
        commandOwner.Reset();
    }
#endif
}

void TeleportManager::OnDirectionSetTarget(const Events::EventArgs<>* args) {
    TeleportPoint point;
    point.name = kGoToPointName;
    if (auto* position = Events::ArgsAs<EventArgs<Engine::Vector3>>(args)) {
        // The lift is stored here and applied again by OnTpCommand, so a target at height 0 is
        // kept at 1 and puts the player at 2; a followed transform gets the second lift alone.
        point.position = position->value + kAbove;
    } else if (auto* target = Events::ArgsAs<EventArgs<Engine::Transform*>>(args)) {
        // A null transform leaves the current target as it was.
        if (!target->value) return;
        point.transform = target->value;
    } else {
        return;
    }
    // Route guidance follows one target: a new one takes the old one's place.
    if (goToPointIndex >= 0 && goToPointIndex < static_cast<int>(teleportationPoints.size())) {
        teleportationPoints[static_cast<size_t>(goToPointIndex)] = point;
        return;
    }
    teleportationPoints.push_back(point);
    // The new point goes last, so with three points already listed the index becomes 3 and theirs
    // do not change.
    goToPointIndex = static_cast<int>(teleportationPoints.size()) - 1;
}

void TeleportManager::OnDirectionClearTarget() {
    if (goToPointIndex == -1) return;
    if (goToPointIndex < static_cast<int>(teleportationPoints.size()))
        teleportationPoints.erase(teleportationPoints.begin() + goToPointIndex);
    // With -1 a repeated clear does nothing and the next target is appended again.
    goToPointIndex = -1;
}

void TeleportManager::OnTpCommand(const std::vector<std::string>& args) {
    if (args.empty()) return;
    const TeleportPoint* found = nullptr;
    // The first match wins, so an earlier point with the same name as the guidance point hides it.
    for (const TeleportPoint& point : teleportationPoints)
        if (point.name == args[0]) {
            found = &point;
            break;
        }
    if (!found || !Player::IsCharacterSet()) return;
    Engine::Vector3 target = found->position;
    if (found->Follows()) {
        const Engine::Transform* followed = found->transform.Get();
        // A followed object that is gone cancels the jump instead of falling back to the stored
        // position.
        if (!followed) return;
        target = followed->position();
    }
    // The character is what moves when the vehicle handle is empty or the vehicle has no game
    // object.
    Engine::Transform* moved = Player::currentCharacter->transform();
    if (Player::IsInVehicle())
        if (Vehicles::IVehicle* vehicle = Player::currentVehicle.Get())
            if (Engine::GameObject* car = vehicle->GetGameObject()) moved = car->transform();
    MoveTo(moved, target + kAbove);
}

}  // namespace Keltra::Spawning
