#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/events/EventArgs.h"

namespace Keltra::Statistics {

// Named play statistics of three kinds (flags, int counters, float counters) kept for the life of the
// installation in "Statistics/BoolStats.txt", "IntStats.txt" and "FloatStats.txt". A statistic is declared
// with the bus event that moves it and an optional filter turning the payload into the change; every change
// is saved 300 ms later (one write per changed kind) and announced on the bus. Main thread; the save runs on
// a worker, sharing the statistics under one lock.
class StatisticsManager {
public:
    using BoolFilter = std::function<bool(const Events::EventArgs<>*)>;
    using IntFilter = std::function<int(const Events::EventArgs<>*)>;
    using FloatFilter = std::function<float(const Events::EventArgs<>*)>;

    static constexpr const char* kFolder = "Statistics";
    static constexpr const char* kBoolFile = "Statistics/BoolStats.txt";
    static constexpr const char* kIntFile = "Statistics/IntStats.txt";
    static constexpr const char* kFloatFile = "Statistics/FloatStats.txt";
    static constexpr const char* kBoolUpdatedEvent = "StatisticsBoolStatUpdated";
    static constexpr const char* kIntUpdatedEvent = "StatisticsIntStatUpdated";
    static constexpr const char* kFloatUpdatedEvent = "StatisticsFloatStatUpdated";
    static constexpr int saveDelayMilliseconds = 300;

    // Start-up hook (order 0): loads the three files, each on its own, before any declaration.
    static void Init();

    // An empty event name: the statistic moves only through the update calls. Declaring twice counts twice.
    static void AddBoolStat(const std::string& statName, const std::string& updateEventName,
                            BoolFilter filter = nullptr);
    static void AddIntStat(const std::string& statName, const std::string& countUpdateEventName,
                           IntFilter filter = nullptr);
    static void AddFloatStat(const std::string& statName, const std::string& countUpdateEventName,
                             FloatFilter filter = nullptr);

    // A flag never goes back to false; an update with false still saves and raises.
    static void UpdateBoolStat(const std::string& statName, bool newState);
    // Wraps around at the int32 limits. An update by 0 still saves and raises.
    static void UpdateIntStatCount(const std::string& statName, int additionalCount);
    static void UpdateFloatStatCount(const std::string& statName, float additionalCount);

    static bool GetBoolStatValue(const std::string& statName, bool& value);
    static bool GetIntStatValue(const std::string& statName, int& value);
    static bool GetFloatStatValue(const std::string& statName, float& value);

    static std::string GetSerializedBoolStats();
    static std::string GetSerializedIntStats();
    static std::string GetSerializedFloatStats();
    // Each returns false when a line was skipped (logged); a name already present keeps its value.
    static bool LoadSerializedBoolStats(const std::string& text);
    static bool LoadSerializedIntStats(const std::string& text);
    static bool LoadSerializedFloatStats(const std::string& text);

    static void SaveData();
    // `stat NAME = VALUE` lines for every statistic: flags, counters, float counters.
    static std::vector<std::string> Describe();

    // Tests.
    static void WaitForSave();
    static void FlushPendingSave();
    static int writeCount();
    static void SetAfterCollectHookForTesting(std::function<void()> hook);
    static void ResetForTesting();
};

}  // namespace Keltra::Statistics
