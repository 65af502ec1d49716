/*
 * Tests the inventory together with its save file, from adding and removing items to what lies on
 * disk. A change starts a delayed save of 1200 ms, so tests step the runtime's clock past it, or
 * force the write by waiting, pausing or quitting, and then compare raw bytes. Each line of the
 * file holds a name, the byte 0x1f and a count. Count events are gathered in a shared list, and
 * Restart stands in for a new process by rebuilding the runtime and loading again.
 */
#include "gameflow/equipment/EquipmentManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/storage/Storage.h"
#include "engine/tasks/Tasks.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/storage/FileStorage.h"
#include "tests/support/TestRuntime.h"

namespace fs = std::filesystem;
using Keltra::Equipment::EquipmentManager;
using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Events::Listener;

namespace {

using Items = std::vector<std::pair<std::string, int32_t>>;

// Holds name and new count in the order the events came. It sits at file scope because the
// listener is a plain function, and SetUp empties it.
std::vector<std::pair<std::string, int32_t>> updates;

void OnCountUpdated(const EventArgs<>* args) {
    if (auto* a = Keltra::Events::ArgsAs<CountUpdatedEventArgs>(args))
        updates.emplace_back(a->name, a->newCount);
}

class EquipmentTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        updates.clear();
        Engine::Storage::SetPersistentRoot(dir.path());
        Keltra::Storage::Files::FileStorage::Init();
        EventSystem::RegisterEventListener(GameEvent::ItemCountUpdated, Listener::Of(&OnCountUpdated));
    }
    void TearDown() override {
        // The runtime goes first because its shutdown writes pending changes; the persistent root
        // must still be the test's folder at that moment, so the roots are reset afterwards.
        RuntimeTest::TearDown();
        EventSystem::UnRegisterEventListener(GameEvent::ItemCountUpdated, Listener::Of(&OnCountUpdated));
        Engine::Storage::ResetRoots();
    }
    fs::path SaveFile() const { return dir.path() / "KeltraFiles" / EquipmentManager::saveFileName; }
    std::string Raw() const {
        // Opened as binary so that line ends and separators are compared byte for byte. A missing
        // file reads as an empty string.
        std::ifstream in(SaveFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void WriteRaw(const std::string& bytes) {
        // The file may be written before the first save has made its folder.
        fs::create_directories(SaveFile().parent_path());
        std::ofstream(SaveFile(), std::ios::binary) << bytes;
    }
    // A new process: the runtime goes (writing what is pending), the inventory is read again.
    void Restart() {
        // The order matters: the old runtime must write its pending changes before the memory is
        // cleared, and Init needs the new runtime to be there.
        runtime.reset();
        EquipmentManager::ResetForTesting();
        runtime = std::make_unique<Engine::Runtime>(Options());
        EquipmentManager::Init();
    }

    TestSupport::TempDir dir;
};

}  // namespace

TEST_F(EquipmentTest, ItemsSurviveARestartInTheirOrder) {
    EquipmentManager::Init();
    EquipmentManager::AddItem("Weapon.Pistol", 1);
    EquipmentManager::AddItem("Ammo_Pistol", 120);
    EquipmentManager::AddItem("MedKit", 2);
    // 1.1 s is still short of the 1.2 s delay; the further 0.2 s brings the clock to 1.3 s and
    // past it.
    RunSeconds(1.1);
    EXPECT_FALSE(fs::exists(SaveFile())) << "written before the 1200 ms delay";
    RunSeconds(0.2);
    // The literals are split after \x1f because a hex escape takes in all hex digits that follow,
    // so "\x1f1" would be one escape and not a separator and a 1.
    EXPECT_EQ(Raw(),
              "Weapon.Pistol\x1f"
              "1\nAmmo_Pistol\x1f"
              "120\nMedKit\x1f"
              "2\n");

    Restart();
    // The comparison is between vectors, so the order of the items counts as much as their counts.
    EXPECT_EQ(EquipmentManager::GetItems(),
              (Items{{"Weapon.Pistol", 1}, {"Ammo_Pistol", 120}, {"MedKit", 2}}));
    EXPECT_TRUE(EquipmentManager::HasEnoughOfItem("Ammo_Pistol", 120));
    EXPECT_FALSE(EquipmentManager::HasEnoughOfItem("Ammo_Pistol", 121));
}

TEST_F(EquipmentTest, AGarbledLineKeepsTheItemsBeforeItAndSkipsTheRest) {
    struct Case {
        const char* label;
        std::string file;
        Items kept;
        const char* logged;
    };
    // Reading stops at the first bad line. In "no separator" the blank line is passed over and
    // JetPack ends the load, so MedKit is lost. In "name twice" the \r\n ending is accepted,
    // MedKit keeps its first count of 1 instead of 4, and the Grenade line after the repeat is not
    // read.
    const Case cases[] = {
        {"bad count",
         "Grenade\x1f"
         "3\nMedKit\x1fx\nArmorKit\x1f"
         "2\n",
         {{"Grenade", 3}},
         "bad count 'x'"},
        {"no separator",
         "Grenade\x1f"
         "3\n\nJetPack\nMedKit\x1f"
         "1\n",
         {{"Grenade", 3}},
         "no separator"},
        {"name twice",
         "MedKit\x1f"
         "1\r\nArmorKit\x1f"
         "2\nMedKit\x1f"
         "4\nGrenade\x1f"
         "1\n",
         {{"MedKit", 1}, {"ArmorKit", 2}},
         "'MedKit' listed twice"},
        {"count past 32 bits",
         "Grenade\x1f"
         "99999999999\n",
         {},
         "bad count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears what the previous case loaded, so each case starts from its own file alone.
        EquipmentManager::ResetForTesting();
        WriteRaw(c.file);
        Engine::ScopedLogCapture log;
        EquipmentManager::Init();
        EXPECT_EQ(EquipmentManager::GetItems(), c.kept);
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_TRUE(log.Contains("the rest of the file is skipped"));
    }
}

TEST_F(EquipmentTest, AMissingOrEmptyFileStartsAnEmptyInventoryQuietly) {
    for (const char* file : {"", "\n\n"}) {
        EquipmentManager::ResetForTesting();
        // The empty string writes nothing and so tests a missing file, while "\n\n" tests a file
        // with only blank lines.
        if (*file) WriteRaw(file);
        Engine::ScopedLogCapture log;
        EquipmentManager::Init();
        EXPECT_TRUE(EquipmentManager::GetItems().empty());
        EXPECT_FALSE(log.Contains("EquipmentManager"));
    }
}

TEST_F(EquipmentTest, RemovingTheLastGrenadesDropsTheEntryAndTheLine) {
    EquipmentManager::Init();
    EquipmentManager::AddItem("MedKit", 1);
    EquipmentManager::AddItem("Grenade", 3);
    // Removal is all or nothing: asking for 4 of 3 takes none and raises no event, as the update
    // list below shows.
    EXPECT_FALSE(EquipmentManager::RemoveItem("Grenade", 4));
    EXPECT_FALSE(EquipmentManager::RemoveItem("ArmorKit", 1));
    EXPECT_TRUE(EquipmentManager::RemoveItem("Grenade", 3));
    // Removing the last ones still reports a count of 0, although the entry itself is dropped.
    EXPECT_EQ(updates, (Items{{"MedKit", 1}, {"Grenade", 3}, {"Grenade", 0}}));
    EXPECT_FALSE(EquipmentManager::HasItem("Grenade"));
    EXPECT_EQ(EquipmentManager::GetItemCount("Grenade"), 0);
    RunSeconds(1.5);
    EXPECT_EQ(Raw(),
              "MedKit\x1f"
              "1\n");
}

TEST_F(EquipmentTest, TemporaryItemsMoveToThePermanentInventoryWhenBought) {
    EquipmentManager::Init();
    const auto purchase = [](const char* type, const char* name, int amount) {
        EventSystem::CallEvent(GameEvent::ItemPurchased, ItemPurchasedArgs(type, name, amount));
    };
    purchase("TemporaryEquipment", "JetPack", 1);
    EXPECT_TRUE(EquipmentManager::HasTemporaryItem("JetPack"));
    EXPECT_FALSE(EquipmentManager::HasItem("JetPack"));
    EXPECT_TRUE(updates.empty()) << "temporary items raise nothing";

    // The permanent count becomes 1, not 2: the temporary entry is dropped and only the amount
    // bought now is added.
    purchase("Equipment", "JetPack", 1);
    EXPECT_FALSE(EquipmentManager::HasTemporaryItem("JetPack"));
    EXPECT_EQ(EquipmentManager::GetItemCount("JetPack"), 1);

    // With a permanent entry already there, a temporary purchase goes straight to it: 1 + 2 = 3.
    purchase("TemporaryEquipment", "JetPack", 2);
    EXPECT_EQ(EquipmentManager::GetItemCount("JetPack"), 3);
    EXPECT_FALSE(EquipmentManager::HasTemporaryItem("JetPack"));
    // An unrelated purchase type changes neither inventory and raises no update.
    purchase("Currency", "JetPack", 5);
    EXPECT_EQ(EquipmentManager::GetItemCount("JetPack"), 3);
    EXPECT_EQ(updates, (Items{{"JetPack", 1}, {"JetPack", 3}}));
    RunSeconds(1.5);
    EXPECT_EQ(Raw(),
              "JetPack\x1f"
              "3\n");

    EquipmentManager::AddTemporaryItem("MedKit", 2);
    EXPECT_TRUE(EquipmentManager::HasEnoughOfTemporaryItem("MedKit", 2));
    EXPECT_FALSE(EquipmentManager::RemoveTemporaryItem("MedKit", 3));
    EXPECT_TRUE(EquipmentManager::RemoveTemporaryItem("MedKit", 2));
    EXPECT_TRUE(EquipmentManager::HasTemporaryItem("MedKit")) << "a temporary entry may stay at 0";
    EquipmentManager::ResetTemporaryItems();
    EXPECT_FALSE(EquipmentManager::HasTemporaryItem("MedKit"));
}

TEST_F(EquipmentTest, CountRequestsAnswerWithThePermanentCount) {
    EquipmentManager::Init();
    EquipmentManager::AddItem("ArmorKit", 2);
    // Drops the update raised by AddItem, so only answers to the requests remain.
    updates.clear();
    EventSystem::CallEvent(GameEvent::ItemCountUpdateRequest, CountUpdateRequestEventArgs("ArmorKit"));
    EventSystem::CallEvent(GameEvent::ItemCountUpdateRequest, CountUpdateRequestEventArgs("Unknown"));
    // The right name in the wrong argument type gets no answer, so two updates are expected from
    // three requests.
    EventSystem::CallEvent(GameEvent::ItemCountUpdateRequest, EventArgs<std::string>("ArmorKit"));
    EXPECT_EQ(updates, (Items{{"ArmorKit", 2}, {"Unknown", 0}}));
}

TEST_F(EquipmentTest, TenChangesWithinOneSecondMakeOneWriteWithAllOfThem) {
    EquipmentManager::Init();
    std::atomic<int> writes = 0;
    // The hook runs once per save, after the lines are collected, so counting its calls counts the
    // writes.
    EquipmentManager::SetAfterCollectHookForTesting([&] { ++writes; });
    for (int i = 0; i < 10; ++i) {
        EquipmentManager::AddItem("Ammo_Rifle", 10);
        // The changes fall at 0.0 to 0.9 s and the write is due 1.2 s after the first. The check
        // at 1.3 s would find no write if each change restarted the delay, as it would then be due
        // at 2.1 s.
        RunSeconds(0.1);
    }
    RunSeconds(0.3);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(Raw(),
              "Ammo_Rifle\x1f"
              "100\n");
    // With nothing changed since, no second write may follow.
    RunSeconds(3);
    EXPECT_EQ(writes, 1);
}

TEST_F(EquipmentTest, AChangeWhileTheFileIsWrittenIsOnDiskAfterwards) {
    EquipmentManager::Init();
    EquipmentManager::AddItem("Grenade", 1);
    // Holds the saver between collecting the lines and writing them, as a slow disk would.
    EquipmentManager::SetAfterCollectHookForTesting([] { Engine::Tasks::Delay(500); });
    // The saver collects at 1.2 s and is held until 1.7 s. MedKit, added at 1.3 s, misses that
    // pass, so the file read at 1.8 s has only the grenade. The second pass collects at about 2.9
    // s and writes by 3.4 s, before the check at 3.8 s.
    RunSeconds(1.3);
    EquipmentManager::AddItem("MedKit", 1);
    RunSeconds(0.5);
    EXPECT_EQ(Raw(),
              "Grenade\x1f"
              "1\n");
    // The second pass waits its own delay and is held as long by the slow disk.
    RunSeconds(2.0);
    EXPECT_EQ(Raw(),
              "Grenade\x1f"
              "1\nMedKit\x1f"
              "1\n");
    Restart();
    EXPECT_EQ(EquipmentManager::GetItems(), (Items{{"Grenade", 1}, {"MedKit", 1}}));
}

TEST_F(EquipmentTest, ASaveAfterTheStorageFolderWasRemovedStillLands) {
    EquipmentManager::Init();
    // Removed after Init, so the save itself has to create the folder again.
    fs::remove_all(SaveFile().parent_path());
    EquipmentManager::AddItem("ArmorKit", 1);
    EquipmentManager::WaitForSave();
    EXPECT_EQ(Raw(),
              "ArmorKit\x1f"
              "1\n");
}

TEST_F(EquipmentTest, PendingChangesAreWrittenAtPauseAndQuit) {
    EquipmentManager::Init();
    EquipmentManager::AddItem("Grenade", 2);
    // No frames run before the file is read, so the pause call must finish the write before it
    // returns.
    Engine::Application::NotifyPause(true);
    EXPECT_EQ(Raw(),
              "Grenade\x1f"
              "2\n");
    EquipmentManager::AddItem("JetPack", 1);
    runtime.reset();
    EXPECT_EQ(Raw(),
              "Grenade\x1f"
              "2\nJetPack\x1f"
              "1\n");
}

TEST_F(EquipmentTest, NamesThatWouldBreakTheFileAreRefusedAndCountsDoNotWrap) {
    EquipmentManager::Init();
    Engine::ScopedLogCapture log;
    // A newline or 0x1f inside a name would be taken for the end of a line or of the name when the
    // file is loaded.
    for (const char* bad : {"Med\nKit", "Med\x1fKit", "Med\x1eKit"}) {
        EquipmentManager::AddItem(bad, 1);
        EquipmentManager::AddTemporaryItem(bad, 1);
        EXPECT_FALSE(EquipmentManager::HasItem(bad));
        EXPECT_FALSE(EquipmentManager::HasTemporaryItem(bad));
    }
    // Three names, each refused by both the permanent and the temporary call.
    EXPECT_EQ(log.sink().Count("refused item name"), 6);
    EquipmentManager::AddItem("Ammo_Minigun", INT32_MAX);
    // Adding past the largest 32-bit count stops at that count instead of wrapping to a negative
    // one.
    EquipmentManager::AddItem("Ammo_Minigun", 5);
    EXPECT_EQ(EquipmentManager::GetItemCount("Ammo_Minigun"), INT32_MAX);
}
