// The listing of a folder's entries through the real API.
#include "win/FileFind.h"

namespace win {

bool FileFind::First(const std::wstring& pattern, WIN32_FIND_DATAW& entry, UniqueFindHandle& search)
{
    search.reset(::FindFirstFileW(pattern.c_str(), &entry));
    return static_cast<bool>(search);
}

bool FileFind::Next(HANDLE search, WIN32_FIND_DATAW& entry)
{
    return ::FindNextFileW(search, &entry) != FALSE;
}

FileFind& FileFind::Real()
{
    static FileFind real;
    return real;
}

} // namespace win
