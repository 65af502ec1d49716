/*
 * Reads and writes files, and manages folders, under a persistent and a temporary root. The Save
 * methods turn their value into bytes and end in WriteContent; the Read methods start from
 * ReadContent and check the size where the type fixes it. After Init, failures are reported as
 * false, and exceptions from file operations are caught and logged or avoided through error codes.
 * Init creates both roots and clears up after interrupted saves.
 */
#include "framework/storage/FileStorage.h"

#include <bit>
#include <exception>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/DamagedFile.h"
#include "engine/storage/Storage.h"

namespace Keltra::Storage::Files {

namespace fs = std::filesystem;

namespace {

void LogFailure(const std::string& what) {
    Engine::EngineLog::Error("[FileStorage] " + what);
}

// Any type other than Temporary goes to the persistent root.
fs::path Root(StorageType storageType) {
    fs::path base = storageType == StorageType::Temporary ? Engine::Storage::TemporaryRoot()
                                                          : Engine::Storage::PersistentRoot();
    return base / FileStorage::kRootFolder;
}

// Shifting fixes the byte order whatever the machine's own is: 258 is 0x00000102 and is stored as
// 02 01 00 00.
void PutLittleEndian(uint32_t v, char out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Needs at least four bytes; ReadInt and ReadFloat check the size before calling.
uint32_t GetLittleEndian(const std::string& bytes) {
    uint32_t v = 0;
    // The step through unsigned char prevents sign extension: where char is signed, a byte of FF
    // would otherwise widen to FFFFFFFF and set all the higher bytes.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return v;
}

}  // namespace

void FileStorage::Init() {
    // Errors here escape on purpose: the start-up sequence reports the hook, and later calls fail one by one.
    fs::create_directories(Root(StorageType::Persistent));
    fs::create_directories(Root(StorageType::Temporary));
    // A save cut short by a kill leaves its temporary sibling behind; the real file is whole either way.
    if (int removed = Engine::AtomicFile::RemoveLeftovers(Engine::Storage::PersistentRoot()); removed > 0)
        Engine::EngineLog::Info("[FileStorage] removed " + std::to_string(removed) +
                                " temporary file(s) left by an interrupted save");
    Engine::Storage::InstallFlushHost();
}

// Only joins the path; nothing is looked up or created, and the name may contain subfolders.
fs::path FileStorage::GetTargetPath(const std::string& filename, StorageType storageType) {
    return Root(storageType) / filename;
}

bool FileStorage::FileExists(const std::string& filename, StorageType storageType) {
    std::error_code ec;
    // The error_code form does not throw on a file system error, so an unreadable path counts as
    // absent, as does a folder.
    return fs::is_regular_file(GetTargetPath(filename, storageType), ec);
}

bool FileStorage::DeleteFile(const std::string& filename, StorageType storageType) {
    try {
        fs::path path = GetTargetPath(filename, storageType);
        // A missing file or a folder gives false without a log entry; an error while checking or
        // removing throws and is logged below.
        if (!fs::is_regular_file(path)) return false;
        return fs::remove(path);
    } catch (const std::exception& e) {
        LogFailure(std::string("DeleteFile: ") + e.what());
        return false;
    }
}

bool FileStorage::RenameFile(const std::string& filename, const std::string& newFilename,
                             StorageType storageType, bool overrideExisting) {
    try {
        fs::path from = GetTargetPath(filename, storageType);
        fs::path to = GetTargetPath(newFilename, storageType);
        if (!fs::is_regular_file(from)) return false;
        if (fs::exists(to)) {
            // An existing target, file or folder, is a plain refusal here and is not logged.
            if (!overrideExisting) return false;
            // A folder is not replaced even when overriding is allowed.
            if (fs::is_directory(to)) {
                LogFailure("RenameFile: '" + to.string() + "' is a folder");
                return false;
            }
        }
        // rename() replaces the target in one step, so there is no moment without either file.
        fs::rename(from, to);
        return true;
    } catch (const std::exception& e) {
        LogFailure(std::string("RenameFile: ") + e.what());
        return false;
    }
}

bool FileStorage::DirectoryExists(const std::string& directoryName, StorageType storageType) {
    std::error_code ec;
    return fs::is_directory(GetTargetPath(directoryName, storageType), ec);
}

bool FileStorage::CreateDirectory(const std::string& directoryName, StorageType storageType) {
    try {
        fs::path path = GetTargetPath(directoryName, storageType);
        // False also means the folder was already there, so a caller that just needs it to exist
        // should ask DirectoryExists.
        if (fs::is_directory(path)) return false;
        // Creates missing parent folders too.
        fs::create_directories(path);
        return true;
    } catch (const std::exception& e) {
        LogFailure(std::string("CreateDirectory: ") + e.what());
        return false;
    }
}

bool FileStorage::DeleteDirectory(const std::string& directoryName, StorageType storageType) {
    try {
        fs::path path = GetTargetPath(directoryName, storageType);
        if (!fs::is_directory(path)) return false;
        // Removes the folder with everything in it, subfolders included.
        fs::remove_all(path);
        return true;
    } catch (const std::exception& e) {
        LogFailure(std::string("DeleteDirectory: ") + e.what());
        return false;
    }
}

bool FileStorage::SetAsideDamaged(const std::string& filename, const std::string& reason,
                                  StorageType storageType) {
    // SetAside answers with an empty result when nothing was set aside, which becomes false here.
    return !Engine::DamagedFile::SetAside(GetTargetPath(filename, storageType), reason).empty();
}

// The common end of the Save methods. Without overrideExisting, anything already at the path gives
// false with no log entry, while a failed write is logged.
bool FileStorage::WriteContent(const std::string& filename, const char* data, size_t size,
                               StorageType storageType, bool overrideExisting) {
    try {
        fs::path path = GetTargetPath(filename, storageType);
        if (!overrideExisting && fs::exists(path)) return false;
        std::string error;
        // The view carries its length, so zero bytes within the data do not cut it short.
        if (Engine::AtomicFile::Write(path, std::string_view(data, size), &error)) return true;
        LogFailure("save failed: " + error);
        return false;
    } catch (const std::exception& e) {
        LogFailure(std::string("save failed: ") + e.what());
        return false;
    }
}

// The common start of the Read methods. False covers both a missing file, which is not logged, and
// a failed read, which is.
bool FileStorage::ReadContent(const std::string& filename, std::string& out, StorageType storageType) {
    out.clear();
    try {
        fs::path path = GetTargetPath(filename, storageType);
        // Missing, or a folder where the file belongs: the caller decides what that means for its save.
        if (!fs::exists(path) || fs::is_directory(path)) return false;
        std::string error;
        if (Engine::AtomicFile::Read(path, out, &error)) return true;
        LogFailure("read failed: " + error);
        return false;
    } catch (const std::exception& e) {
        // An exception may come after part of the content has arrived, so the partial content is
        // dropped.
        out.clear();
        LogFailure(std::string("read failed: ") + e.what());
        return false;
    }
}

bool FileStorage::SaveBytes(const std::string& filename, const std::vector<uint8_t>& bytes,
                            StorageType storageType, bool overrideExisting) {
    // For an empty vector data() may be null, which is valid for a view of length zero.
    return WriteContent(filename, reinterpret_cast<const char*>(bytes.data()), bytes.size(), storageType,
                        overrideExisting);
}

bool FileStorage::ReadBytes(const std::string& filename, std::vector<uint8_t>& outBytes,
                            StorageType storageType) {
    // Cleared first and filled only after a successful read, so a failure leaves it empty.
    outBytes.clear();
    std::string content;
    if (!ReadContent(filename, content, storageType)) return false;
    outBytes.assign(content.begin(), content.end());
    return true;
}

bool FileStorage::SaveString(const std::string& filename, const std::string& stringToSave,
                             StorageType storageType, bool overrideExisting) {
    return WriteContent(filename, stringToSave.data(), stringToSave.size(), storageType, overrideExisting);
}

bool FileStorage::ReadString(const std::string& filename, std::string& outString, StorageType storageType) {
    return ReadContent(filename, outString, storageType);
}

bool FileStorage::SaveInt(const std::string& filename, int32_t intToSave, StorageType storageType,
                          bool overrideExisting) {
    char bytes[4];
    // The cast to unsigned keeps the bit pattern, so -2 is stored as FE FF FF FF and ReadInt casts
    // it back.
    PutLittleEndian(static_cast<uint32_t>(intToSave), bytes);
    return WriteContent(filename, bytes, 4, storageType, overrideExisting);
}

bool FileStorage::ReadInt(const std::string& filename, int32_t& outInt, StorageType storageType) {
    outInt = 0;
    std::string content;
    // A file of any other length is not taken for an integer. The output is then 0, so the return
    // value is what tells a failure from a stored 0.
    if (!ReadContent(filename, content, storageType) || content.size() != 4) return false;
    outInt = static_cast<int32_t>(GetLittleEndian(content));
    return true;
}

bool FileStorage::SaveFloat(const std::string& filename, float floatToSave, StorageType storageType,
                            bool overrideExisting) {
    char bytes[4];
    // Stores the float's exact bits instead of a rounded text: 1.0f is 0x3F800000 and is written
    // as 00 00 80 3F.
    PutLittleEndian(std::bit_cast<uint32_t>(floatToSave), bytes);
    return WriteContent(filename, bytes, 4, storageType, overrideExisting);
}

bool FileStorage::ReadFloat(const std::string& filename, float& outFloat, StorageType storageType) {
    outFloat = 0.0f;
    std::string content;
    // The size is the sole check on the content, so a four-byte file written by SaveInt is
    // accepted and its bits are read as a float.
    if (!ReadContent(filename, content, storageType) || content.size() != 4) return false;
    outFloat = std::bit_cast<float>(GetLittleEndian(content));
    return true;
}

bool FileStorage::SaveBool(const std::string& filename, bool boolToSave, StorageType storageType,
                           bool overrideExisting) {
    // One byte, 1 or 0, so byte order plays no part.
    char byte = boolToSave ? 1 : 0;
    return WriteContent(filename, &byte, 1, storageType, overrideExisting);
}

bool FileStorage::ReadBool(const std::string& filename, bool& outBool, StorageType storageType) {
    outBool = false;
    std::string content;
    if (!ReadContent(filename, content, storageType) || content.size() != 1) return false;
    // SaveBool writes 1 for true, but any non-zero byte is read as true. A file that is not
    // exactly one byte long has already been refused above, with false left in outBool.
    outBool = content[0] != 0;
    return true;
}

}  // namespace Keltra::Storage::Files
