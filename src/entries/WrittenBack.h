// Entries that come back: values that appear in a Run or RunOnce key while the store still
// holds a disabled line of the same name for it, as a program writes its entry back on its
// next start or update.
#pragma once

#include "entries/Rows.h"
#include "locations/Catalogue.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace entries {

class WriteBackWatch {
public:
    // The names every key holds now: what later looks are told against.
    void LookAtAll();
    // The keys given, read again: their live rows that were not there at the last look and
    // whose name the store holds for the key ("also disabled here"). The look becomes now.
    [[nodiscard]] Rows Appeared(const std::vector<const locations::RegistryLocation*>& changed);

private:
    std::map<const locations::RegistryLocation*, std::set<std::wstring>> m_names;
};

} // namespace entries
