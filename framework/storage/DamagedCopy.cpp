/*
 * Copies a damaged file's bytes to the first free numbered name beside it, going through
 * FileStorage for reads and writes.
 */
#include "framework/storage/DamagedCopy.h"

#include <cstdint>
#include <vector>

#include "framework/logs/Log.h"
#include "framework/storage/FileStorage.h"

namespace Keltra::Storage::Files {

namespace {
const Logs::Log log("FileStorage");
constexpr int kMostCopies = 1000;
}  // namespace

std::string KeepDamagedCopy(const std::string& filename, StorageType storageType) {
    std::vector<uint8_t> bytes;
    if (!FileStorage::ReadBytes(filename, bytes, storageType)) {
        log.Error("could not read damaged '" + filename + "' to keep a copy", "KeepDamagedCopy");
        return {};
    }
    for (int n = 1; n <= kMostCopies; ++n) {
        const std::string copy = filename + ".damaged-" + std::to_string(n);
        if (FileStorage::FileExists(copy, storageType)) continue;
        // Overwriting is off, so a folder already using the name makes the save fail too. A failed
        // save ends the search instead of trying the next number.
        if (!FileStorage::SaveBytes(copy, bytes, storageType, false)) break;
        log.Warning("kept a copy of damaged '" + filename + "' as '" + copy + "'", "KeepDamagedCopy");
        return copy;
    }
    // Reached after a failed save or when all 1000 numbers are taken.
    log.Error("could not keep a copy of damaged '" + filename + "'", "KeepDamagedCopy");
    return {};
}

}  // namespace Keltra::Storage::Files
