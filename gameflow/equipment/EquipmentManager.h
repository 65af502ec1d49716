#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Keltra::Equipment {

// The player's inventory: named items with counts ("MedKit", "ArmorKit", "Grenade", "JetPack",
// "Weapon.<name>", each weapon's ammunition name). Permanent items are saved to "EquipmentManager.SavedData"
// in the persistent root (a line per item: name, U+001F, count); temporary items (rewarded-video offers) last
// until the process ends. Changes raise "ItemCountUpdated". Saves are debounced by 1200 ms on a worker; a
// change made while a save writes gets another pass, and a pending save is written at once when the
// application pauses or quits. The maps are changed on the main thread under the inventory's lock. A name
// holding a line feed, U+001E or U+001F could not be saved as one line and is refused (logged).
//
// Console value (development builds, "value items"), registered by Init: the permanent items as
// "name=count,name=count" in file order.
class EquipmentManager {
public:
    static constexpr const char* saveFileName = "EquipmentManager.SavedData";
    static constexpr int saveDelayMilliseconds = 1200;

    // Start-up hook (order 0): loads the file and listens to "ItemCountUpdateRequest" and "ItemPurchased".
    static void Init();

    static bool HasItem(const std::string& name);
    static bool HasTemporaryItem(const std::string& name);
    // The permanent count, 0 when absent.
    static int32_t GetItemCount(const std::string& name);
    static bool HasEnoughOfItem(const std::string& name, int32_t count);
    static bool HasEnoughOfTemporaryItem(const std::string& name, int32_t count);
    // Adds to the permanent count, drops a temporary entry of the same name, saves, raises
    // "ItemCountUpdated".
    static void AddItem(const std::string& name, int32_t count);
    // Adds to the permanent count when the item is held permanently, else to the temporary map (no save, no
    // event).
    static void AddTemporaryItem(const std::string& name, int32_t count);
    // False, changing nothing, when not held or short; else subtracts, raises "ItemCountUpdated", removes the
    // entry at 0 and saves.
    static bool RemoveItem(const std::string& name, int32_t count);
    static bool RemoveTemporaryItem(const std::string& name, int32_t count);
    static void ResetTemporaryItems();

    // The permanent items in the save file's order.
    static std::vector<std::pair<std::string, int32_t>> GetItems();

    // Starts a debounced save.
    static void SaveData();
    // Blocks until a running save has written its file.
    static void WaitForSave();
    // Writes a pending save now instead of after its delay, and waits for it (pause and quit).
    static void FlushPendingSave();

    // Empties both maps and forgets the loaded state, as at process start (tests).
    static void ResetForTesting();
    // Called on the saver's worker after it collected the lines and before it writes them (tests).
    static void SetAfterCollectHookForTesting(std::function<void()> hook);
};

}  // namespace Keltra::Equipment
