/*
 * Chooses which of the two storage roots a file name is resolved against.
 */
#pragma once
#include <cstdint>

namespace Keltra::Storage::Files {

enum class StorageType : int32_t { Persistent = 0, Temporary = 1 };

}  // namespace Keltra::Storage::Files
