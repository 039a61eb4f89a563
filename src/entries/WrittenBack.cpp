// Telling the names that appeared in a key since the last look.
#include "entries/WrittenBack.h"

#include "entries/Read.h"
#include "locations/RegistryReader.h"

namespace entries {

void WriteBackWatch::LookAtAll()
{
    m_names.clear();
    for (const locations::RegistryLocation& location : locations::RegistryLocations()) {
        locations::NameDataList values;
        static_cast<void>(locations::ReadLocationValues(location, values));
        std::set<std::wstring>& names = m_names[&location];
        for (const locations::NameData& value : values) {
            names.insert(value.name);
        }
    }
}

Rows WriteBackWatch::Appeared(const std::vector<const locations::RegistryLocation*>& changed)
{
    Rows appeared;
    if (changed.empty()) {
        return appeared;
    }
    const StoreSnapshot store = StoreSnapshot::Read();
    for (const locations::RegistryLocation* location : changed) {
        LocationRead read = ReadLiveEntries(locations::LeafOf(*location, locations::Side::Enabled), store);
        if (read.error != 0) {
            continue;  // looked at again with its next change
        }
        std::set<std::wstring>& names = m_names[location];
        std::set<std::wstring> now;
        for (Row& row : read.rows) {
            auto& entry = std::get<EntryRow>(row);
            now.insert(entry.name);
            if (entry.alsoOnOtherSide && !names.contains(entry.name)) {
                appeared.push_back(std::move(row));
            }
        }
        names = std::move(now);
    }
    return appeared;
}

} // namespace entries
