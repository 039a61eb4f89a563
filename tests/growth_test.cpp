// Buffers that grow until an answer fits: an API that keeps answering "more" is given up on
// within the bound and its error reaches the caller, never a cut answer nor an endless loop;
// a key whose values cannot all be listed says so instead of listing none.
#include "entries/Read.h"
#include "locations/Catalogue.h"
#include "locations/Nodes.h"
#include "locations/RegistryReader.h"
#include "support/ScratchKey.h"
#include "win/CommandLine.h"
#include "win/GrowingBuffer.h"
#include "win/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using testing_support::ScratchKey;
using win::Fit;
using win::Growth;

namespace {

// ---- the helper itself, against an API of a test's making ----

struct GrowthCase {
    const char* what;
    Growth growth;
    std::function<Fit(size_t room)> answer;
    DWORD error;
    std::vector<size_t> rooms;  // the rooms the API was given, in order
};

TEST(GrowUntilItFits, GivesUpAtItsBoundWithTheApisOwnCode)
{
    const Growth small{L"test", 16, 1024, 4};
    const std::vector<GrowthCase> cases{
        {"one more than it was given, every time", small, [](size_t room) { return Fit::TooSmall(room + 1); },
         ERROR_MORE_DATA, {16, 17, 18, 19}},
        {"more, never saying how much", small, [](size_t) { return Fit::TooSmall(); }, ERROR_MORE_DATA,
         {16, 32, 64, 128}},
        {"more than the largest room at once", small,
         [](size_t) { return Fit::TooSmall(size_t{1} << 30, ERROR_INSUFFICIENT_BUFFER); }, ERROR_INSUFFICIENT_BUFFER,
         {16}},
        {"more, up to the largest room and not past it", {L"test", 16, 40, 10},
         [](size_t) { return Fit::TooSmall(); }, ERROR_MORE_DATA, {16, 32, 40}},
        {"a first room above the largest, tried once", {L"test", 100, 40, 10},
         [](size_t) { return Fit::TooSmall(); }, ERROR_MORE_DATA, {100}},
        {"what it asked for, then it fits", small,
         [](size_t room) { return room >= 100 ? Fit::Fits() : Fit::TooSmall(100); }, 0, {16, 100}},
        {"more twice, then it fits", small,
         [](size_t room) { return room >= 64 ? Fit::Fits() : Fit::TooSmall(); }, 0, {16, 32, 64}},
        {"a failure at once", small, [](size_t) { return Fit::Failed(ERROR_ACCESS_DENIED); }, ERROR_ACCESS_DENIED,
         {16}},
    };
    for (const GrowthCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<size_t> rooms;
        const DWORD error = win::GrowUntilItFits(c.growth, [&](size_t room) {
            rooms.push_back(room);
            return rooms.size() < 100 ? c.answer(room) : Fit::Failed(ERROR_CANCELLED);
        });
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(rooms, c.rooms);
    }
}

// ---- a registry that keeps answering "more data" ----

const wchar_t kKeyPath[] = L"Software\\Nolt growth test";

// Wine's registry always fits a name in the room the key says it needs: a key that does not
// (a name that grows while it is read, a broken driver) comes from this seam. Every call is
// passed on, except those that read the value `endless`, which always want more room; and the
// key may claim names and data longer than any it holds.
class EndlessRegistry : public win::Registry {
public:
    explicit EndlessRegistry(std::wstring endless) : m_endless(std::move(endless)), m_scope(*this) {}

    DWORD claimedLongest = 0;  // when not 0, QueryInfo's longest name and data, and every value's size
    int endlessCalls = 0;

    LSTATUS QueryInfo(HKEY key, DWORD& valueCount, DWORD& maxNameLength, DWORD& maxDataBytes) override
    {
        const LSTATUS status = Real().QueryInfo(key, valueCount, maxNameLength, maxDataBytes);
        if (status == ERROR_SUCCESS && claimedLongest != 0) {
            maxNameLength = claimedLongest;
            maxDataBytes = claimedLongest;
        }
        return status;
    }
    LSTATUS EnumValueName(HKEY key, DWORD index, wchar_t* name, DWORD& nameLength) override
    {
        if (IsEndless(key, index)) {
            return ERROR_MORE_DATA;
        }
        return Real().EnumValueName(key, index, name, nameLength);
    }
    LSTATUS EnumValue(HKEY key, DWORD index, wchar_t* name, DWORD& nameLength, DWORD& type, BYTE* data,
                      DWORD& dataBytes) override
    {
        if (IsEndless(key, index)) {
            return ERROR_MORE_DATA;
        }
        return Real().EnumValue(key, index, name, nameLength, type, data, dataBytes);
    }
    LSTATUS QueryValue(HKEY key, const std::wstring& name, DWORD* type, BYTE* data, DWORD& size) override
    {
        if (name == m_endless && data != nullptr) {
            ++endlessCalls;
            size += 2;
            return ERROR_MORE_DATA;
        }
        const LSTATUS status = Real().QueryValue(key, name, type, data, size);
        if (status == ERROR_SUCCESS && data == nullptr && claimedLongest != 0) {
            size = claimedLongest;
        }
        return status;
    }

private:
    bool IsEndless(HKEY key, DWORD index)
    {
        std::wstring name(16384, L'\0');
        DWORD length = static_cast<DWORD>(name.size());
        if (Real().EnumValueName(key, index, name.data(), length) != ERROR_SUCCESS ||
            std::wstring(name.data(), length) != m_endless) {
            return false;
        }
        ++endlessCalls;
        return true;
    }

    std::wstring m_endless;
    win::ScopedSeam<win::Registry> m_scope;
};

std::vector<std::wstring> VisitedNames(HKEY key, LSTATUS& status)
{
    std::vector<std::wstring> names;
    status = win::ForEachValue(key, [&names](const win::ValueView& value) { names.emplace_back(value.name); });
    return names;
}

win::UniqueKey OpenScratch(REGSAM access)
{
    win::UniqueKey key;
    EXPECT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, kKeyPath, 0, access, key.put()), ERROR_SUCCESS);
    return key;
}

TEST(RegistryGrowth, AValueThatAlwaysWantsMoreRoomIsGivenUpOnAndReportedAndTheOthersAreRead)
{
    const ScratchKey scratch(HKEY_CURRENT_USER, kKeyPath);
    scratch.SetString(L"Before", L"c:\\before.exe");
    scratch.SetString(L"Endless", L"c:\\endless.exe");
    scratch.SetString(L"After", L"c:\\after.exe");
    const win::UniqueKey key = OpenScratch(KEY_READ);
    EndlessRegistry registry(L"Endless");

    LSTATUS status = ERROR_SUCCESS;
    std::vector<std::wstring> names = VisitedNames(key.get(), status);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(status, ERROR_MORE_DATA);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"After", L"Before"}));
    EXPECT_LE(registry.endlessCalls, 8) << "asked again and again";

    win::RegistryData data;
    registry.endlessCalls = 0;
    EXPECT_EQ(win::ReadValue(key.get(), L"Endless", data), ERROR_MORE_DATA);
    EXPECT_TRUE(data.bytes.empty()) << "no part of a value that was not read whole";
    EXPECT_LE(registry.endlessCalls, 4);
}

// The key's own claims size the buffers; a claim of gigabytes must not be believed.
TEST(RegistryGrowth, AKeyClaimingHugeNamesAndDataIsStillReadWithBoundedBuffers)
{
    const ScratchKey scratch(HKEY_CURRENT_USER, kKeyPath);
    scratch.SetString(L"One", L"c:\\one.exe");
    scratch.SetString(L"Two", L"c:\\two.exe");
    const win::UniqueKey key = OpenScratch(KEY_READ);
    EndlessRegistry registry(L"none of them");
    registry.claimedLongest = 0xFFFFFFF0;

    LSTATUS status = ERROR_MORE_DATA;
    EXPECT_EQ(VisitedNames(key.get(), status), (std::vector<std::wstring>{L"One", L"Two"}));
    EXPECT_EQ(status, ERROR_SUCCESS);
    win::RegistryData data;
    ASSERT_EQ(win::ReadValue(key.get(), L"Two", data), ERROR_SUCCESS);
    EXPECT_EQ(locations::DataAsText(data.bytes), L"c:\\two.exe");
}

// Wine enforces the access a key was opened with: without KEY_QUERY_VALUE its values cannot be
// listed, which is an error, not a key without values.
TEST(RegistryGrowth, AKeyWhoseValuesCannotBeListedIsAnErrorNotAnEmptyKey)
{
    const ScratchKey scratch(HKEY_CURRENT_USER, kKeyPath);
    scratch.SetString(L"Hidden", L"c:\\hidden.exe");
    const win::UniqueKey key = OpenScratch(KEY_SET_VALUE);

    LSTATUS status = ERROR_SUCCESS;
    EXPECT_TRUE(VisitedNames(key.get(), status).empty());
    EXPECT_EQ(status, ERROR_ACCESS_DENIED);
}

// The error travels up to the reader of the location, which the dialog shows in the list's
// place and the console names before it exits 1.
TEST(RegistryGrowth, TheRowsReaderReturnsTheErrorOfAValueThatCannotBeReadWhole)
{
    const locations::RegistryLocation& run = locations::RegistryLocations()[1];  // CurrentUser Run 64Bit
    const ScratchKey scratch(HKEY_CURRENT_USER, run.keyPath);
    scratch.SetString(L"Readable", L"c:\\readable.exe");
    scratch.SetString(L"Endless", L"c:\\endless.exe");
    const locations::Node& leaf = locations::LeafOf(run, locations::Side::Enabled);
    {
        const entries::Reading reading = entries::ReadLocations({&leaf});
        EXPECT_TRUE(reading.errors.empty());
        EXPECT_EQ(reading.rows.size(), 2u);
    }
    EndlessRegistry registry(L"Endless");
    locations::NameDataList values;
    EXPECT_EQ(locations::ReadLocationValues(run, values), ERROR_MORE_DATA);

    const entries::Reading reading = entries::ReadLocations({&leaf});
    ASSERT_EQ(reading.errors.size(), 1u);
    EXPECT_EQ(reading.errors[0].location, &leaf);
    EXPECT_EQ(reading.errors[0].error, static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_NE(entries::ErrorText(reading.errors[0]).find(leaf.path), std::wstring::npos);
}

// ---- environment references, with Wine's real expansion ----

// A line whose expansion outgrows the bound is an error: it is neither cut nor used unexpanded.
TEST(ExpansionGrowth, ALineThatExpandsPastTheBoundIsAnErrorNotACutLine)
{
    const std::wstring long32k(32000, L'x');
    ASSERT_TRUE(::SetEnvironmentVariableW(L"NOLT_LONG", long32k.c_str()));
    std::wstring line;
    for (int i = 0; i < 100; ++i) {
        line += L"%NOLT_LONG%";
    }
    std::wstring expanded = L"untouched";
    EXPECT_NE(win::ExpandEnvironment(line, expanded), 0u);
    EXPECT_TRUE(expanded.empty());
    EXPECT_NE(win::StartCommandLine(line), 0u) << "started a line it could not expand";
    EXPECT_FALSE(win::FindProgramOfCommandLine(line).has_value());

    EXPECT_EQ(win::ExpandEnvironment(L"%NOLT_LONG%\\app.exe", expanded), 0u);
    EXPECT_EQ(expanded, long32k + L"\\app.exe");
    ::SetEnvironmentVariableW(L"NOLT_LONG", nullptr);
}

} // namespace
