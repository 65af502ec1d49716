#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/storage/StorageType.h"

namespace Keltra::Storage::Files {

// The game's only way to files: names relative to the "KeltraFiles" folder of the persistent or temporary
// root, whole-file typed reads and writes. Nothing throws: failures are logged and reported by the result.
// Saves go to a sibling temporary file that is renamed over the target, so a failed save never leaves a torn
// file. Safe to call from worker tasks; two writers of one file are kept apart by their callers.
class FileStorage {
public:
    static constexpr const char* kRootFolder = "KeltraFiles";

    // Start-up hook (order -3): creates the roots that do not exist yet.
    static void Init();

    // The root of `storageType` joined with `filename`; an absolute name stays as it is.
    static std::filesystem::path GetTargetPath(const std::string& filename,
                                               StorageType storageType = StorageType::Persistent);
    static bool FileExists(const std::string& filename, StorageType storageType = StorageType::Persistent);
    static bool DeleteFile(const std::string& filename, StorageType storageType = StorageType::Persistent);
    static bool RenameFile(const std::string& filename, const std::string& newFilename,
                           StorageType storageType = StorageType::Persistent, bool overrideExisting = true);
    static bool DirectoryExists(const std::string& directoryName,
                                StorageType storageType = StorageType::Persistent);
    // False when the folder existed already.
    static bool CreateDirectory(const std::string& directoryName,
                                StorageType storageType = StorageType::Persistent);
    static bool DeleteDirectory(const std::string& directoryName,
                                StorageType storageType = StorageType::Persistent);
    // A save that cannot be used is moved beside itself as "NAME.damaged-N" and logged, never overwritten
    // (Engine::DamagedFile). False when there was nothing to move or the move failed.
    static bool SetAsideDamaged(const std::string& filename, const std::string& reason,
                                StorageType storageType = StorageType::Persistent);

    static bool SaveBytes(const std::string& filename, const std::vector<uint8_t>& bytes,
                          StorageType storageType = StorageType::Persistent, bool overrideExisting = true);
    static bool ReadBytes(const std::string& filename, std::vector<uint8_t>& outBytes,
                          StorageType storageType = StorageType::Persistent);
    // UTF-8, no byte-order mark written and none stripped.
    static bool SaveString(const std::string& filename, const std::string& stringToSave,
                           StorageType storageType = StorageType::Persistent, bool overrideExisting = true);
    static bool ReadString(const std::string& filename, std::string& outString,
                           StorageType storageType = StorageType::Persistent);
    // Four bytes, little-endian; a file of another size does not read.
    static bool SaveInt(const std::string& filename, int32_t intToSave,
                        StorageType storageType = StorageType::Persistent, bool overrideExisting = true);
    static bool ReadInt(const std::string& filename, int32_t& outInt,
                        StorageType storageType = StorageType::Persistent);
    // IEEE 754 single precision, four bytes, little-endian; a file of another size does not read.
    static bool SaveFloat(const std::string& filename, float floatToSave,
                          StorageType storageType = StorageType::Persistent, bool overrideExisting = true);
    static bool ReadFloat(const std::string& filename, float& outFloat,
                          StorageType storageType = StorageType::Persistent);
    // One byte, 1 or 0; any non-zero byte reads as true; a file of another size does not read.
    static bool SaveBool(const std::string& filename, bool boolToSave,
                         StorageType storageType = StorageType::Persistent, bool overrideExisting = true);
    static bool ReadBool(const std::string& filename, bool& outBool,
                         StorageType storageType = StorageType::Persistent);

private:
    static bool WriteContent(const std::string& filename, const char* data, size_t size,
                             StorageType storageType, bool overrideExisting);
    static bool ReadContent(const std::string& filename, std::string& out, StorageType storageType);
};

}  // namespace Keltra::Storage::Files
