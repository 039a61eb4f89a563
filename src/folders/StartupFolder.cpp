// The files of a Startup folder.
#include "folders/StartupFolder.h"

namespace folders {

std::optional<std::wstring> SpecialFolderPath(int /*csidl*/)
{
    return std::nullopt;
}

void ListStartupFolder(std::vector<std::wstring>& /*files*/, const std::wstring& /*folder*/) {}

void FillFolderList(const win::ListView& list, const std::vector<std::wstring>& /*files*/)
{
    list.DeleteAllItems();
}

} // namespace folders
