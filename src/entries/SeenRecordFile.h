// The record of the last look as a file: a JSON object read and written one entry at a time, so
// that a record of a big key is never held whole, as text or as a tree.
#pragma once

#include "entries/Publisher.h"
#include "locations/SwitchValue.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace entries {

// One entry as the program showed it.
struct SeenEntry {
    std::wstring location;  // its tree path
    std::wstring name;
    bool isFile = false;
    std::wstring command;   // a registry value's data as text
    DWORD type = REG_SZ;    // a registry value's type
    std::wstring path;      // a file's full path
    ULONGLONG fileSize = 0;
    ULONGLONG fileTime = 0; // a file's last write, FILETIME as one number
    std::wstring target;    // the program found: a shortcut's target, a command's program
    locations::StartupSwitch startupSwitch;
    Publisher publisher;    // NotAsked when it was never known
    FILETIME firstSeen{};   // UTC
};

struct SeenRecord {
    FILETIME seenAt{};  // UTC: when it was written
    std::vector<SeenEntry> entries;
};

// Hands each entry of the record in `file` to `take` as it is read, in the file's order, and
// says when the record was written. False when the file is missing, cut short, not JSON or not a
// record of ours: what was handed before that is then no record either.
[[nodiscard]] bool ReadSeenEntries(const std::wstring& file, FILETIME& seenAt,
                                   const std::function<void(SeenEntry&&)>& take);

// Hands one entry to the file being written; returns 0 or the system's error code.
using PutSeenEntry = std::function<DWORD(const SeenEntry&)>;
// Replaces `file` with the record of `seenAt` whose entries `entries` puts one at a time: written
// beside it and swapped in, as the store is; the store's folder is made when it is missing.
// Returns 0 or the system's error code (the first `put` returned, or the file system's); on
// failure the old record is left as it was.
[[nodiscard]] DWORD WriteSeenEntries(const std::wstring& file, const FILETIME& seenAt,
                                     const std::function<DWORD(const PutSeenEntry& put)>& entries);

} // namespace entries
