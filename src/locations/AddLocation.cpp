// The registry location a new entry is proposed in, from the selected tree node.
#include "locations/AddLocation.h"

#include <cassert>
#include <vector>

namespace locations {

namespace {

constexpr wchar_t kDefaultRoot[] = L"HKEY_CURRENT_USER";
constexpr wchar_t kDefaultKey[] = L"Run";
constexpr wchar_t kDefaultView[] = L"64Bit";

// The part every one of `locations` shares; the fallback when they differ or there are none.
template <class Part>
const wchar_t* Shared(const std::vector<const RegistryLocation*>& locations, Part part, const wchar_t* fallback)
{
    if (locations.empty()) {
        return fallback;
    }
    const std::wstring_view first = locations.front()->*part;
    for (const RegistryLocation* location : locations) {
        if (std::wstring_view(location->*part) != first) {
            return fallback;
        }
    }
    return locations.front()->*part;
}

} // namespace

const RegistryLocation& AddLocationFor(const Node* node)
{
    std::vector<const RegistryLocation*> below;
    if (node != nullptr) {
        for (const Node* leaf : LeavesUnder(*node)) {
            // A new entry goes into a Run or RunOnce key: a policy's keys are the policy's.
            if (leaf->registry != nullptr && !leaf->registry->setByPolicy) {
                below.push_back(leaf->registry);
            }
        }
    }
    const RegistryLocation* location = FindLocation(Shared(below, &RegistryLocation::rootText, kDefaultRoot),
                                                    Shared(below, &RegistryLocation::typeText, kDefaultKey),
                                                    Shared(below, &RegistryLocation::viewLabel, kDefaultView));
    // Every mix of the catalogue's hives, keys and views is a location of the catalogue.
    assert(location != nullptr);
    return *location;
}

} // namespace locations
