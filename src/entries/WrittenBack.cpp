// Telling the values that appeared whose name is disabled in the store.
#include "entries/WrittenBack.h"

#include "entries/Read.h"

namespace entries {

Rows WrittenBack(const AppearedValues& appeared)
{
    Rows back;
    if (appeared.empty()) {
        return back;
    }
    const StoreSnapshot store = StoreSnapshot::Read();
    for (const auto& [location, names] : appeared) {
        LocationRead read = ReadLiveEntries(locations::LeafOf(*location, locations::Side::Enabled), store);
        for (Row& row : read.rows) {
            const auto& entry = std::get<EntryRow>(row);
            if (entry.alsoOnOtherSide && names.contains(entry.name.Copy())) {
                back.push_back(std::move(row));
            }
        }
    }
    return back;
}

} // namespace entries
