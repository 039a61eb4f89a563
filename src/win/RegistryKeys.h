// The subkeys of a registry key, by name. Through the plain API: listing names fails under Wine
// only as opening the key does, and the open goes through the registry seam.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace win {

// The names of the key's subkeys in enumeration order, whatever their length; a subkey that
// vanished during the walk is left out. ERROR_SUCCESS, or the error that ended the walk (the
// names read before it are kept).
[[nodiscard]] LSTATUS ReadSubkeyNames(HKEY key, std::vector<std::wstring>& names);

} // namespace win
