// Reading the values of a Run/RunOnce key.
#include "locations/RegistryReader.h"

namespace locations {

void ReadKeyValues32(HKEY /*hive*/, const std::wstring& /*keyPath*/, NameDataList& /*values*/) {}

void ReadKeyValues64(HKEY /*hive*/, const std::wstring& /*keyPath*/, NameDataList& /*values*/) {}

void FillEntryList(const win::ListView& list, const NameDataList& values, const std::wstring& rootText,
                   const std::wstring& typeText, const std::wstring& statusText, const std::wstring& keyPath)
{
    list.DeleteAllItems();
    for (const NameData& value : values) {
        const int row = list.InsertItem(list.ItemCount(), value.name);
        list.SetItemText(row, 1, value.data);
        list.SetItemText(row, 2, rootText);
        list.SetItemText(row, 3, typeText);
        list.SetItemText(row, 4, statusText);
        list.SetItemText(row, 5, keyPath);
    }
}

} // namespace locations
