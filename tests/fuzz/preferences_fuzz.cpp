// The preference file: any bytes give a working store (the damaged file set aside), never a throw or a crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/storage/PreferenceStore.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path folder = Fuzz::Get().dataDir / "prefs";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "prefs.json";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<long>(size));
    Engine::PreferenceStore store(file);
    store.SetInt("fuzz", 1);
    store.Save();
    Engine::PreferenceStore again(file);
    if (again.GetInt("fuzz") != 1) __builtin_trap();  // what was saved over damage reads back
    return 0;
}
