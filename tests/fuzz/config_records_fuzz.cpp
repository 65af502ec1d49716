// The configuration records: any bytes apply the records before the first fault, never a throw or a crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "framework/globalconfig/GlobalConfig.h"
#include "framework/storage/FileStorage.h"
#include "tests/fuzz/FuzzSupport.h"

using Keltra::GlobalConfigs::GlobalConfig;
using Keltra::Storage::Files::FileStorage;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Get();
    const std::filesystem::path file = FileStorage::GetTargetPath(GlobalConfig::ConfigSaveFile());
    std::filesystem::remove_all(file.parent_path());
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<long>(size));
    GlobalConfig::ResetForTesting();
    GlobalConfig::LoadConfigs(false);
    GlobalConfig::SaveConfigs();
    GlobalConfig::FlushPendingSave();
    return 0;
}
