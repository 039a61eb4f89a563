// Rows by their names.
#include "support/RowNames.h"

#include <algorithm>

namespace testing_support {

// Works on the first cell of each row. SelectNamed sets every row on or off, so no earlier
// selection survives, and a name the list lacks is passed over.
void SelectNamed(const win::ListView& list, const std::vector<std::wstring>& names)
{
    for (int item = 0; item < list.ItemCount(); ++item) {
        list.SetSelected(item, std::find(names.begin(), names.end(), list.ItemText(item, 0)) != names.end());
    }
}

std::vector<std::wstring> SortedNames(const std::vector<Row>& rows)
{
    std::vector<std::wstring> names;
    for (const Row& row : rows) {
        names.push_back(row.at(0));
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace testing_support
