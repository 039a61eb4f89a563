// Reading values by their names alone, as the console's changes do: the spelling the key gives
// each value whatever the case asked, the order asked, a name not there left out; few names
// are each read on their own and many in one walk, in a key that lists its values in name
// order (Wine's) and, through the registry seam, in one that does not (Windows' keys list them
// in the order they were made).
#include "locations/Catalogue.h"
#include "locations/RegistryReader.h"
#include "support/ScratchKey.h"
#include "win/Format.h"
#include "win/Registry.h"
#include "win/Seam.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace testing_support;

namespace {

// The key's values listed last first: no longer in name order.
class ReversedRegistry : public win::Registry {
public:
    LSTATUS EnumValueName(HKEY key, DWORD index, wchar_t* name, DWORD& nameLength) override
    {
        return win::Registry::EnumValueName(key, Reversed(key, index), name, nameLength);
    }
    LSTATUS EnumValue(HKEY key, DWORD index, wchar_t* name, DWORD& nameLength, DWORD& type, BYTE* data,
                      DWORD& dataBytes) override
    {
        return win::Registry::EnumValue(key, Reversed(key, index), name, nameLength, type, data, dataBytes);
    }

private:
    DWORD Reversed(HKEY key, DWORD index)
    {
        DWORD count = 0;
        DWORD longestName = 0;
        DWORD longestData = 0;
        (void)QueryInfo(key, count, longestName, longestData);
        return index < count ? count - 1 - index : index;
    }
};

std::vector<std::wstring> NamesOf(const locations::NameDataList& values)
{
    std::vector<std::wstring> names;
    for (const locations::NameData& value : values) {
        names.push_back(value.name);
    }
    return names;
}

} // namespace

TEST(NamedValues, EachComesSpelledAsTheKeyHoldsItInTheOrderAskedWhateverTheKeysOrder)
{
    const ScratchKey run(HKEY_CURRENT_USER, locations::kRunKey64);
    for (int i = 0; i < 200; ++i) {
        run.SetString(win::Format(L"Entry%03d", i), win::Format(L"entry%03d.exe", i));
    }
    run.SetString(L"MiXeD Case", L"mixed.exe");
    run.SetString(L"", L"default.exe");
    const locations::RegistryLocation& location =
        *locations::FindLocation(locations::kRootCurrentUser, L"Run", L"64Bit");

    struct Case {
        const char* what;
        std::vector<std::wstring> asked;
        std::vector<std::wstring> found;
    };
    std::vector<std::wstring> many;  // past the count where one walk is cheaper
    std::vector<std::wstring> manyFound;
    for (int i = 199; i >= 0; i -= 2) {
        many.push_back(win::Format(L"ENTRY%03d", i));
        manyFound.push_back(win::Format(L"Entry%03d", i));
    }
    many.push_back(L"mixed case");
    manyFound.push_back(L"MiXeD Case");
    const Case cases[] = {
        {"one name in another case", {L"mixed CASE"}, {L"MiXeD Case"}},
        {"a few, the first and the last, one missing",
         {L"entry199", L"Gone", L"ENTRY000", L"Mixed Case"},
         {L"Entry199", L"Entry000", L"MiXeD Case"}},
        {"the default value", {L""}, {L""}},
        {"many names, read in one walk", many, manyFound},
    };
    for (const bool reversed : {false, true}) {
        ReversedRegistry reversing;
        std::optional<win::ScopedSeam<win::Registry>> seam;
        if (reversed) {
            seam.emplace(reversing);
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (reversed ? ", key not in name order" : ""));
            locations::NameDataList values;
            ASSERT_EQ(locations::ReadNamedValues(location, c.asked, values), ERROR_SUCCESS);
            EXPECT_EQ(NamesOf(values), c.found);
            for (const locations::NameData& value : values) {
                if (value.name == L"MiXeD Case") {
                    EXPECT_EQ(value.data, L"mixed.exe");
                }
            }
        }
    }
}

TEST(NamedValues, AKeyThatIsNotThereHoldsNone)
{
    const locations::RegistryLocation& location =
        *locations::FindLocation(locations::kRootCurrentUser, L"RunOnce", L"32Bit");
    ::RegDeleteKeyExW(HKEY_CURRENT_USER, location.keyPath, KEY_WOW64_32KEY, 0);
    locations::NameDataList values;
    EXPECT_EQ(locations::ReadNamedValues(location, std::vector<std::wstring>{L"Any"}, values), ERROR_SUCCESS);
    EXPECT_TRUE(values.empty());
}
