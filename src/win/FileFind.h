// The listing of a folder's entries, behind one seam: a file can vanish between being listed
// and being read, and a walk can fail halfway, which tests cannot time under Wine.
#pragma once

#include "win/Handles.h"
#include "win/Seam.h"

#include <windows.h>

#include <string>

namespace win {

class FileFind {
public:
    virtual ~FileFind() = default;
    // FindFirstFileW; `search` owns the handle on success.
    virtual bool First(const std::wstring& pattern, WIN32_FIND_DATAW& entry, UniqueFindHandle& search);
    // FindNextFileW; false at the end of the walk or when it fails.
    virtual bool Next(HANDLE search, WIN32_FIND_DATAW& entry);

    static FileFind& Real();
};

inline FileFind& FolderWalk() { return Seam<FileFind>::Get(); }

} // namespace win
