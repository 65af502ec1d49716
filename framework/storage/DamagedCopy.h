#pragma once
#include <string>

#include "framework/storage/StorageType.h"

namespace Keltra::Storage::Files {

// Keeps what a damaged file held before the next save replaces it: a copy beside it named
// "<name>.damaged-N", N the first number not taken, so a second copy never overwrites the first. Returns the
// copy's name, or empty when it could not be made (logged).
std::string KeepDamagedCopy(const std::string& filename, StorageType storageType = StorageType::Persistent);

}  // namespace Keltra::Storage::Files
