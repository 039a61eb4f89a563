// Reading the values of a Run/RunOnce key, and showing them as rows of the entries list.
#pragma once

#include "win/Controls.h"

#include <windows.h>

#include <string>
#include <vector>

namespace locations {

struct NameData {
    std::wstring name;
    std::wstring data;
    DWORD type = REG_SZ;
};
using NameDataList = std::vector<NameData>;

// The key's values in enumeration order; nothing when the key cannot be read.
void ReadKeyValues32(HKEY hive, const std::wstring& keyPath, NameDataList& values);
void ReadKeyValues64(HKEY hive, const std::wstring& keyPath, NameDataList& values);

// Replaces the rows of the list: one row per pair, the four texts in columns 2 to 5.
void FillEntryList(const win::ListView& list, const NameDataList& values, const std::wstring& rootText,
                   const std::wstring& typeText, const std::wstring& statusText, const std::wstring& keyPath);

} // namespace locations
