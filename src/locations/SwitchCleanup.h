// The switches of removed entries: Windows keeps an entry's switch under StartupApproved after
// the entry itself is gone, and a later entry of the same name would start with its "off".
#pragma once

#include "locations/Catalogue.h"
#include "locations/RegistryWriter.h"

#include <string>
#include <vector>

namespace locations {

// Deletes the switch of each removed registry row, or of each file removed from `folder`, only
// while it holds a value we understand. One line, beginning with the entry's quoted name, for
// every switch left behind (a value we do not know, or a delete that failed).
[[nodiscard]] std::vector<std::wstring> ForgetSwitchesOf(const std::vector<RegistryRow>& removed);
[[nodiscard]] std::vector<std::wstring> ForgetSwitchesOf(const FolderLocation& folder,
                                                         const std::vector<std::wstring>& removedNames);

// The rows of `rows` that DeleteRegistryEntries deleted: every one it did not name as failed.
[[nodiscard]] std::vector<RegistryRow> DeletedRows(const std::vector<RegistryRow>& rows, const DeleteResult& result);

} // namespace locations
