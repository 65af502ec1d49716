/*
 * Defines the payload records that senders pass to EventSystem::CallEvent alongside an event name.
 * The bus hands listeners a const EventArgs<>* for the base, so a listener has to convert it to
 * the record type agreed for that name; the Listener signature does not say which one it is.
 * Records keep their own copies of strings, numbers and vectors, but objects are held by raw
 * pointer without ownership. Listeners run one after another on the same record before the raise
 * returns.
 */
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2Int.h"
#include "engine/math/Vector3.h"
#include "framework/events/EventArgs.h"

// Types of the subsystems above the framework that the records point at. They are declared in the global
// namespace by their own modules.
class IControllable;
// Only pointers to these two types are stored, so a forward declaration is enough here; code that
// uses the object needs the full definition. Moving the declarations into a namespace would
// declare different types.
class CurrencyShopItem;

// The game's argument records. Senders may build one record and refill its fields before each raise, so a
// listener must not keep a record (or a pointer into it) beyond its call.

struct TrackedGameObjectEventArgs : Keltra::Events::EventArgs<> {
    // Parameter and field share a name: in the initializer the outer name is the field and the
    // inner one the parameter.
    explicit TrackedGameObjectEventArgs(Engine::GameObject* m_trackedObject)
        : m_trackedObject(m_trackedObject) {}
    // Not owned. The bus tracks the lifetime of listener targets, not of objects inside a payload,
    // so the sender must keep this one alive until the raise returns.
    Engine::GameObject* m_trackedObject;
};

struct TrackedGoFragChangedEventArgs : Keltra::Events::EventArgs<> {
    explicit TrackedGoFragChangedEventArgs(Engine::Vector2Int newFragCoordinates)
        : newFragCoordinates(newFragCoordinates) {}
    Engine::Vector2Int newFragCoordinates;
};

struct PathFindCompleteEventArgs : Keltra::Events::EventArgs<> {
    // Both points are uint32_t, so swapping them still compiles; the start comes first.
    PathFindCompleteEventArgs(uint32_t m_startPoint, uint32_t m_endPoint, bool m_isValidPath)
        : m_startPoint(m_startPoint), m_endPoint(m_endPoint), m_isValidPath(m_isValidPath) {}
    uint32_t m_startPoint;
    uint32_t m_endPoint;
    bool m_isValidPath;
};

struct PathFindFullDiagnosticEventArgs : Keltra::Events::EventArgs<> {
    // The last three arguments share one type, so the compiler cannot catch a wrong order:
    // milliseconds, ticks, fail reason.
    PathFindFullDiagnosticEventArgs(uint32_t m_startPoint, uint32_t m_endPoint, int16_t m_pathLength,
                                    int64_t m_miliseconds, int64_t m_ticks, int64_t m_failReason)
        : m_startPoint(m_startPoint),
          m_endPoint(m_endPoint),
          m_pathLength(m_pathLength),
          m_miliseconds(m_miliseconds),
          m_ticks(m_ticks),
          m_failReason(m_failReason) {}
    uint32_t m_startPoint;
    uint32_t m_endPoint;
    // Holds at most 32767. A larger int converts silently at the constructor: 40000 would arrive
    // as -25536.
    int16_t m_pathLength;
    int64_t m_miliseconds;
    int64_t m_ticks;
    int64_t m_failReason;
};

struct UnitKilledEventArgs : Keltra::Events::EventArgs<> {
    // The strings are taken by value and moved in, so a temporary costs no extra copy. Inside the
    // constructor's body these names would mean the emptied parameters, not the fields.
    UnitKilledEventArgs(std::string unitType, std::string instigator, Engine::Vector3 position)
        : unitType(std::move(unitType)), instigator(std::move(instigator)), position(position) {}
    std::string unitType;
    std::string instigator;
    Engine::Vector3 position;
};

struct AimingStateChangedEventArgs : Keltra::Events::EventArgs<> {
    explicit AimingStateChangedEventArgs(bool isAiming) : isAiming(isAiming) {}
    bool isAiming;
};

struct SpawnHitFromPoolEventArgs : Keltra::Events::EventArgs<> {
    SpawnHitFromPoolEventArgs(std::string hitDebreeName, Engine::Vector3 position,
                              Engine::Quaternion rotation)
        : hitDebreeName(std::move(hitDebreeName)), position(position), rotation(rotation) {}
    std::string hitDebreeName;
    Engine::Vector3 position;
    Engine::Quaternion rotation;
};

// Carries no previous values, so a listener that needs the difference must remember the last ones
// itself.
struct PlayerHealthArmorUpdatedEventArgs : Keltra::Events::EventArgs<> {
    PlayerHealthArmorUpdatedEventArgs(int32_t newHealth, int32_t newArmor, bool isDamage)
        : newHealth(newHealth), newArmor(newArmor), isDamage(isDamage) {}
    int32_t newHealth;
    int32_t newArmor;
    bool isDamage;
};

struct PossessControllableEventArgs : Keltra::Events::EventArgs<> {
    PossessControllableEventArgs(IControllable* controllable, bool disableFading, bool overrideInProgress)
        : controllable(controllable), disableFading(disableFading), overrideInProgress(overrideInProgress) {}
    IControllable* controllable;
    bool disableFading;
    bool overrideInProgress;
};

// A raise returns nothing and listeners see the record as const, so a count cannot come back
// through it. CountUpdatedEventArgs carries a name together with a count.
struct CountUpdateRequestEventArgs : Keltra::Events::EventArgs<> {
    explicit CountUpdateRequestEventArgs(std::string name) : name(std::move(name)) {}
    std::string name;
};

struct CountUpdatedEventArgs : Keltra::Events::EventArgs<> {
    CountUpdatedEventArgs(std::string name, int32_t newCount) : name(std::move(name)), newCount(newCount) {}
    std::string name;
    int32_t newCount;
};

struct ReturnObjectToPoolEventArgs : Keltra::Events::EventArgs<> {
    ReturnObjectToPoolEventArgs(std::string objectName, Engine::GameObject* poolObject)
        : objectName(std::move(objectName)), poolObject(poolObject) {}
    std::string objectName;
    Engine::GameObject* poolObject;
};

struct ClickedOnScreenEventArgs : Keltra::Events::EventArgs<> {
    ClickedOnScreenEventArgs(Engine::Vector3 clickPosition, Engine::GameObject* clickedObject)
        : clickPosition(clickPosition), clickedObject(clickedObject) {}
    Engine::Vector3 clickPosition;
    Engine::GameObject* clickedObject;
};

struct ItemPurchasedArgs : Keltra::Events::EventArgs<> {
    ItemPurchasedArgs(std::string type, std::string name, int32_t amount)
        : type(std::move(type)), name(std::move(name)), amount(amount) {}
    std::string type;
    std::string name;
    int32_t amount;
};

// Note the constructor's order (item, amount, currency), unlike the fields'.
struct BuyItemWithCurrencyArgs : Keltra::Events::EventArgs<> {
    BuyItemWithCurrencyArgs(CurrencyShopItem* item, int32_t amount, std::string currency)
        : currency(std::move(currency)), item(item), amount(amount) {}
    std::string currency;
    CurrencyShopItem* item;
    int32_t amount;
};

// The name here is payload, separate from the one given to CallEvent, which selects the listeners.
struct UIButtonClickEventArgs : Keltra::Events::EventArgs<> {
    explicit UIButtonClickEventArgs(std::string eventName) : eventName(std::move(eventName)) {}
    std::string eventName;
};

struct BackButtonPressedEventArgs : Keltra::Events::EventArgs<> {
    explicit BackButtonPressedEventArgs(std::string elementName) : elementName(std::move(elementName)) {}
    std::string elementName;
};

struct MenuSlotClickedEventArgs : Keltra::Events::EventArgs<> {
    explicit MenuSlotClickedEventArgs(std::string slotName) : slotName(std::move(slotName)) {}
    std::string slotName;
};

// Holds the value alone, with nothing to tell which slider moved.
struct SliderBarValueChangedEventArgs : Keltra::Events::EventArgs<> {
    explicit SliderBarValueChangedEventArgs(float sliderValue) : sliderValue(sliderValue) {}
    float sliderValue;
};

struct SoundsVolumeChangedEventArgs : Keltra::Events::EventArgs<> {
    SoundsVolumeChangedEventArgs(std::string volumeName, float volume)
        : volumeName(std::move(volumeName)), volume(volume) {}
    std::string volumeName;
    float volume;
};

struct ButtonNameEventArgs : Keltra::Events::EventArgs<> {
    explicit ButtonNameEventArgs(std::string buttonName) : buttonName(std::move(buttonName)) {}
    std::string buttonName;
};

// Names a category but carries no values, so a listener must read the current ones elsewhere.
struct ConfigUpdatedEventArgs : Keltra::Events::EventArgs<> {
    explicit ConfigUpdatedEventArgs(std::string category) : category(std::move(category)) {}
    std::string category;
};
