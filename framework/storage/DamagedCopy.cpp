#include "framework/storage/DamagedCopy.h"

#include "engine/storage/DamagedFile.h"
#include "framework/storage/FileStorage.h"

namespace Keltra::Storage::Files {

std::string KeepDamagedCopy(const std::string& filename, StorageType storageType) {
    const auto copy = Engine::DamagedFile::KeepCopy(FileStorage::GetTargetPath(filename, storageType),
                                                    "damaged lines skipped");
    return copy.empty() ? std::string() : filename + copy.extension().string();
}

}  // namespace Keltra::Storage::Files
