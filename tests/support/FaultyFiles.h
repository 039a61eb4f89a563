// A stand-in for the file system's store steps: passes every call to the real one, counts the
// swaps, and fails the step a test chose, as a full disk or a locked store would.
#pragma once

#include "disabled/SwitchRecords.h"
#include "win/Files.h"

#include <utility>

namespace testing_support {

class FaultyFiles : public win::Files {
public:
    DWORD writeError = 0;
    DWORD swapError = 0;
    int swapsBeforeFailing = 0;  // how many swaps of the store succeed before swapError strikes any swap
    DWORD folderError = 0;
    DWORD moveError = 0;
    bool noAppData = false;
    int swaps = 0;  // swaps of the store that succeeded; the record of switches beside it is not counted

    DWORD WriteNewFile(const std::wstring& path, std::string_view bytes) override
    {
        if (writeError != 0) {
            // A write that fails halfway leaves a partial new file behind.
            Files::WriteNewFile(path, bytes.substr(0, bytes.size() / 2));
            return writeError;
        }
        return Files::WriteNewFile(path, bytes);
    }
    DWORD WriteNewFileInPieces(const std::wstring& path, const win::WritePieces& pieces) override
    {
        if (writeError != 0) {
            // The first piece reaches the disk, then the disk is full.
            bool first = true;
            static_cast<void>(Files::WriteNewFileInPieces(path, [&](const win::WritePiece& write) {
                return pieces([&](std::string_view bytes) { return std::exchange(first, false) ? write(bytes) : writeError; });
            }));
            return writeError;
        }
        return Files::WriteNewFileInPieces(path, pieces);
    }
    DWORD SwapIn(const std::wstring& replacement, const std::wstring& target) override
    {
        if (swapError != 0 && swaps >= swapsBeforeFailing) {
            return swapError;
        }
        const DWORD error = Files::SwapIn(replacement, target);
        const bool ofTheStore = !target.ends_with(disabled::kSwitchRecordSuffix);
        swaps += error == 0 && ofTheStore ? 1 : 0;
        return error;
    }
    DWORD CreateFolder(const std::wstring& path) override
    {
        return folderError != 0 ? folderError : Files::CreateFolder(path);
    }
    DWORD MoveWithinVolume(const std::wstring& from, const std::wstring& to, bool replace) override
    {
        return moveError != 0 ? moveError : Files::MoveWithinVolume(from, to, replace);
    }
    std::optional<std::wstring> KnownFolder(const KNOWNFOLDERID& folder) override
    {
        return noAppData ? std::nullopt : Files::KnownFolder(folder);
    }
};

} // namespace testing_support
