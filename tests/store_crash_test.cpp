// Disable, Enable and a moving Edit cut off at every step, and the store shared with other
// processes: every entry stays in the registry or the store with its command and its Windows
// startup switch as it was or recorded, the lock is free afterwards, and a reader holding the
// store open is waited for, then named as busy.
#include "disabled/DisabledStore.h"
#include "disabled/MoveEntries.h"
#include "disabled/StoreLock.h"
#include "disabled/SwitchRecords.h"
#include "locations/Catalogue.h"
#include "locations/RegistryReader.h"
#include "locations/StartupSwitch.h"
#include "locations/ValueMove.h"
#include "support/ConsoleProgram.h"
#include "support/FaultyFiles.h"
#include "support/Fixtures.h"
#include "support/ScratchKey.h"
#include "support/StoreFile.h"
#include "win/Files.h"
#include "win/Handles.h"
#include "win/Registry.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <thread>

using testing_support::ConsoleRun;
using testing_support::RunConsoleInProcess;
using testing_support::RunConsoleProgram;
using testing_support::ScopedStoreFile;
using testing_support::ScratchKey;

namespace {

const std::wstring kEnabledLeaf = L"Startup Entries\\Enabled Entries\\Registry\\CurrentUser\\Run\\64Bit";
const std::wstring kDisabledLeaf = L"Startup Entries\\Disabled Entries\\Registry\\CurrentUser\\Run\\64Bit";

struct Entry {
    const wchar_t* name;
    const wchar_t* command;
};

constexpr Entry kEntries[] = {
    {L"First", L"C:\\first.exe /a"},
    {L"Second", L"%TEMP%\\second.exe"},
    {L"Third", L"C:\\third.exe"},
};

const locations::RegistryLocation& UserRun64()
{
    for (const auto& location : locations::RegistryLocations()) {
        if (location.hive == HKEY_CURRENT_USER && std::wstring(location.keyPath) == locations::kRunKey64) {
            return location;
        }
    }
    throw std::logic_error("no such location");
}

// The location the cut moves take their entries from: the user's Run key unless a case names
// another (MovedFrom).
const locations::RegistryLocation* g_movedFrom = nullptr;

const locations::RegistryLocation& MovedLocation()
{
    return g_movedFrom != nullptr ? *g_movedFrom : UserRun64();
}

class MovedFrom {
public:
    explicit MovedFrom(const locations::RegistryLocation& location) { g_movedFrom = &location; }
    ~MovedFrom() { g_movedFrom = nullptr; }
    MovedFrom(const MovedFrom&) = delete;
    MovedFrom& operator=(const MovedFrom&) = delete;
};

std::vector<locations::RegistryRow> Rows()
{
    std::vector<locations::RegistryRow> rows;
    for (const Entry& entry : kEntries) {
        rows.push_back({&MovedLocation(), entry.name, entry.command});
    }
    return rows;
}

const std::wstring kSwitchKey = std::wstring(locations::kStartupApprovedKey) + L"\\Run";

// Each entry's switch before anything moved: off since a moment, on with bytes of its own, none.
std::optional<locations::RawSwitch> OriginalSwitch(const Entry& entry)
{
    const std::wstring name = entry.name;
    if (name == L"First") {
        return locations::RawSwitch{true, REG_BINARY, {0x07, 0x11, 0x22, 0x33, 0x00, 0x80, 0x3E, 0xD5, 0xDE, 0xB1, 0x9D, 0x01}};
    }
    if (name == L"Second") {
        return locations::RawSwitch{true, REG_BINARY, {0x06, 0xAB, 0xCD, 0xEF, 0, 0, 0, 0, 0, 0, 0, 0}};
    }
    return locations::RawSwitch{};
}

locations::RawSwitch SwitchNow(const Entry& entry)
{
    win::UniqueKey key;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kSwitchKey.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, key.put()) !=
        ERROR_SUCCESS) {
        return {};
    }
    win::RegistryData data;
    if (win::ReadValue(key.get(), entry.name, data) != ERROR_SUCCESS) {
        return {};
    }
    return {true, data.type, data.bytes};
}

void PutOriginalSwitches()
{
    for (const Entry& entry : kEntries) {
        const auto original = OriginalSwitch(entry);
        if (original->present) {
            ::RegSetKeyValueW(HKEY_CURRENT_USER, kSwitchKey.c_str(), entry.name, original->type, original->bytes.data(),
                              static_cast<DWORD>(original->bytes.size()));
        } else {
            ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kSwitchKey.c_str(), entry.name);
        }
    }
}

std::optional<std::wstring> RegistryCommand(const ScratchKey& key, const std::wstring& name)
{
    const auto data = key.Get(name);
    return data ? std::optional<std::wstring>(locations::DataAsText(data->bytes)) : std::nullopt;
}

std::optional<std::wstring> StoredCommand(const std::wstring& storePath, const std::wstring& name)
{
    DWORD error = 0;
    const auto store = disabled::DisabledStore::Load(storePath, error);
    EXPECT_TRUE(store) << "the store cannot be read: " << error;
    return store ? store->Find(locations::StoreSection(MovedLocation()), name) : std::nullopt;
}

// The invariant every cut must keep: each entry in the registry or in the store with its own
// command, nowhere with another; and no writer's lock left behind.
void ExpectEveryEntryKept(const ScratchKey& key, const std::wstring& storePath)
{
    for (const Entry& entry : kEntries) {
        SCOPED_TRACE(win::ToUtf8(entry.name));
        const auto live = RegistryCommand(key, entry.name);
        const auto stored = StoredCommand(storePath, entry.name);
        EXPECT_TRUE(live || stored) << "lost";
        if (live) {
            EXPECT_EQ(*live, entry.command);
        }
        if (stored) {
            EXPECT_EQ(*stored, entry.command);
        }
        // Its switch as it was, or recorded as it was for the entry's command.
        DWORD recordError = 0;
        const auto records = disabled::SwitchRecords::Load(storePath, recordError);
        ASSERT_TRUE(records) << "the switch records cannot be read: " << recordError;
        const bool asItWas = SwitchNow(entry) == OriginalSwitch(entry);
        const bool recorded = records->Of({&MovedLocation(), entry.name, entry.command}) == OriginalSwitch(entry);
        EXPECT_TRUE(asItWas || recorded) << "its switch is lost";
    }
    EXPECT_TRUE(disabled::StoreLock::Acquire(storePath, 0).Held()) << "the lock is left behind";
}

// The process ends at the chosen step: the step is not taken (or, `after`, taken and then the
// end). Thrown, the way out closes our handles as the system closes those of a killed process.
struct Cut {};

class Steps {
public:
    int cutAt = 0;      // 1-based; 0 never
    bool after = false;
    int taken = 0;

    template <class Step>
    auto Take(Step step)
    {
        const bool cut = ++taken == cutAt;
        if (cut && !after) {
            throw Cut{};
        }
        auto result = step();
        if (cut) {
            throw Cut{};
        }
        return result;
    }
};

class CuttingRegistry : public win::Registry {
public:
    explicit CuttingRegistry(Steps& steps) : m_steps(steps), m_scope(*this) {}
    LSTATUS CreateKey(HKEY parent, const std::wstring& path, REGSAM access, win::UniqueKey& key) override
    {
        return m_steps.Take([&] { return Registry::CreateKey(parent, path, access, key); });
    }
    LSTATUS SetValue(HKEY key, const std::wstring& name, DWORD type, const BYTE* data, DWORD size) override
    {
        return m_steps.Take([&] { return Registry::SetValue(key, name, type, data, size); });
    }
    LSTATUS DeleteValue(HKEY key, const std::wstring& name) override
    {
        return m_steps.Take([&] { return Registry::DeleteValue(key, name); });
    }
    LSTATUS FlushKey(HKEY key) override
    {
        return m_steps.Take([&] { return Registry::FlushKey(key); });
    }

private:
    Steps& m_steps;
    win::ScopedSeam<win::Registry> m_scope;
};

class CuttingFiles : public win::Files {
public:
    explicit CuttingFiles(Steps& steps) : m_steps(steps), m_scope(*this) {}
    DWORD WriteNewFile(const std::wstring& path, std::string_view bytes) override
    {
        return m_steps.Take([&] { return Files::WriteNewFile(path, bytes); });
    }
    DWORD WriteNewFileInPieces(const std::wstring& path, const win::WritePieces& pieces) override
    {
        return m_steps.Take([&] { return Files::WriteNewFileInPieces(path, pieces); });
    }
    DWORD SwapIn(const std::wstring& replacement, const std::wstring& target) override
    {
        return m_steps.Take([&] { return Files::SwapIn(replacement, target); });
    }
    DWORD OpenExclusive(const std::wstring& path, win::UniqueKernelHandle& handle) override
    {
        return m_steps.Take([&] { return Files::OpenExclusive(path, handle); });
    }

private:
    Steps& m_steps;
    win::ScopedSeam<win::Files> m_scope;
};

// Runs the move cut at each step in turn, before and after it, from the same start each
// time, until a run is no longer cut; returns the number of steps of a whole run.
template <class Prepare, class Move>
int CutAtEveryStep(const ScratchKey& key, const ScopedStoreFile& store, Prepare prepare, Move move)
{
    for (int at = 1;; ++at) {
        for (const bool after : {false, true}) {
            SCOPED_TRACE("cut " + std::string(after ? "after" : "before") + " step " + std::to_string(at));
            prepare();
            Steps steps;
            steps.cutAt = at;
            steps.after = after;
            bool cut = false;
            {
                CuttingRegistry registry(steps);
                CuttingFiles files(steps);
                try {
                    (void)move();
                } catch (const Cut&) {
                    cut = true;
                }
            }
            ExpectEveryEntryKept(key, store.Path());
            if (!cut) {
                return steps.taken;
            }
        }
    }
}

void PutInRegistry(const ScratchKey& key, ScopedStoreFile& store)
{
    store.Remove();
    ::DeleteFileW((store.Path() + L".new").c_str());
    PutOriginalSwitches();
    for (const Entry& entry : kEntries) {
        key.SetString(entry.name, entry.command, win::Contains(entry.command, L"%") ? REG_EXPAND_SZ : REG_SZ);
    }
}

// As a whole Disable leaves them: lines in the store, switches off and recorded.
void PutInStore(const ScratchKey& key, ScopedStoreFile& store)
{
    PutInRegistry(key, store);
    const auto never = [](const disabled::ReplaceQuestion&) { return false; };
    const disabled::MoveResult result = disabled::DisableEntries(Rows(), store.Path(), never);
    ASSERT_EQ(result.moved.size(), std::size(kEntries));
    ::DeleteFileW((store.Path() + L".new").c_str());
}

} // namespace

TEST(CutOff, DisableAndEnableKeepEveryEntryWhereverTheyAreCut)
{
    // The user's Run key with the switches Windows keeps for it (the lock, the switch record
    // and its swap, the new file, its swap, three deletes, and the switches turned off; on the
    // way back three values, one flush, the new file and its swap, the switches put back, and
    // the switch record without them), and the user's policy Run key, which has no switches
    // (the lock, the new file, its swap and three deletes; three values, one flush, the new
    // file and its swap).
    const struct {
        const locations::RegistryLocation& location;
        int leastSteps;
    } cases[] = {
        {UserRun64(), 10},
        {locations::PolicyRunLocations()[0], 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win::ToUtf8(locations::StoreSection(c.location)));
        const MovedFrom movedFrom(c.location);
        ScopedStoreFile store;
        ScratchKey key(c.location.hive, c.location.keyPath);
        ScratchKey switches(HKEY_CURRENT_USER, kSwitchKey);
        const auto never = [](const disabled::ReplaceQuestion&) { return false; };

        const int disableSteps = CutAtEveryStep(
            key, store, [&] { PutInRegistry(key, store); },
            [&] { return disabled::DisableEntries(Rows(), store.Path(), never); });
        EXPECT_GE(disableSteps, c.leastSteps);
        for (const Entry& entry : kEntries) {
            EXPECT_FALSE(RegistryCommand(key, entry.name)) << "a whole run moves them all";
        }

        const int enableSteps = CutAtEveryStep(
            key, store, [&] { PutInStore(key, store); },
            [&] { return disabled::EnableEntries(Rows(), store.Path(), never); });
        EXPECT_GE(enableSteps, c.leastSteps);
        for (const Entry& entry : kEntries) {
            EXPECT_FALSE(StoredCommand(store.Path(), entry.name)) << "a whole run moves them all";
            EXPECT_EQ(SwitchNow(entry), OriginalSwitch(entry)) << "a whole run puts every switch back";
        }
    }
}

// An Edit that moves "Spotify" to "Spotify Renamed", cut before and after each registry step: the
// entry is under its old name with its switch as it was, or under its new name with that switch.
TEST(CutOff, AMovingEditKeepsTheEntryAndItsSwitchWhereverItIsCut)
{
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    ScratchKey switches(HKEY_CURRENT_USER, kSwitchKey);
    const std::wstring command = L"C:\\spotify.exe /min";
    const locations::RawSwitch off = *OriginalSwitch(kEntries[0]);
    const auto switchOf = [&switches](const wchar_t* name) {
        const auto value = switches.Get(name);
        return value ? locations::RawSwitch{true, value->type, value->bytes} : locations::RawSwitch{};
    };
    for (int at = 1;; ++at) {
        bool cut = false;
        for (const bool after : {false, true}) {
            SCOPED_TRACE("cut " + std::string(after ? "after" : "before") + " step " + std::to_string(at));
            key.SetString(L"Spotify", command);
            ::RegDeleteKeyValueW(HKEY_CURRENT_USER, locations::kRunKey64, L"Spotify Renamed");
            switches.Set(L"Spotify", off.type, off.bytes.data(), static_cast<DWORD>(off.bytes.size()));
            ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kSwitchKey.c_str(), L"Spotify Renamed");
            Steps steps;
            steps.cutAt = at;
            steps.after = after;
            cut = false;
            {
                CuttingRegistry registry(steps);
                try {
                    (void)locations::MoveRegistryValue({&UserRun64(), L"Spotify", command}, UserRun64(),
                                                       L"Spotify Renamed", command, REG_SZ);
                } catch (const Cut&) {
                    cut = true;
                }
            }
            const bool oldThere = RegistryCommand(key, L"Spotify") == command;
            const bool newThere = RegistryCommand(key, L"Spotify Renamed") == command;
            EXPECT_TRUE(oldThere || newThere) << "lost";
            if (oldThere) {
                EXPECT_EQ(switchOf(L"Spotify"), off) << "the old entry's switch goes only after the entry";
            } else {
                EXPECT_EQ(switchOf(L"Spotify Renamed"), off) << "the moved entry has the switch the user set";
            }
            if (!cut) {
                EXPECT_FALSE(oldThere) << "a whole run moves it";
                EXPECT_EQ(switchOf(L"Spotify"), locations::RawSwitch{}) << "and the old switch goes";
                break;
            }
        }
        if (!cut) {
            // The new value, the switch key and its value, the old value, the old switch.
            EXPECT_GE(at, 5);
            break;
        }
    }
}

namespace {

win::UniqueKernelHandle StartMove(bool disable)
{
    const std::wstring program = testing_support::PathFromEnvironment(L"NOLT_CLI");
    std::wstring line = L"\"" + program + L"\" " + (disable ? L"disable" : L"enable") + L" --location \"" +
                        (disable ? kEnabledLeaf : kDisabledLeaf) + L"\"";
    for (const Entry& entry : kEntries) {
        line += std::wstring(L" --name ") + entry.name;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &startup, &info)) {
        ADD_FAILURE() << "the console program did not start: " << ::GetLastError();
        return {};
    }
    ::CloseHandle(info.hThread);
    return win::UniqueKernelHandle(info.hProcess);
}

} // namespace

// The program itself killed at moments spread evenly from its start to the end of its work, a
// bounded number of times in each direction.
TEST(CutOff, TheConsoleProgramKilledAtAnyMomentKeepsEveryEntry)
{
    ScopedStoreFile store;
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    ScratchKey switches(HKEY_CURRENT_USER, kSwitchKey);
    constexpr int kKills = 12;
    for (const bool disable : {true, false}) {
        const auto prepare = [&] { disable ? PutInRegistry(key, store) : PutInStore(key, store); };
        // The first run starts cold and takes longer than the later ones: the shortest of a few
        // whole runs is the span the kills are spread over.
        DWORD duration = MAXDWORD;
        for (int timed = 0; timed < 3; ++timed) {
            prepare();
            const ULONGLONG start = ::GetTickCount64();
            const win::UniqueKernelHandle whole = StartMove(disable);
            ASSERT_EQ(::WaitForSingleObject(whole.get(), 30000), WAIT_OBJECT_0);
            duration = std::min(duration, static_cast<DWORD>(::GetTickCount64() - start));
        }
        int killed = 0;
        for (int kill = 0; kill < kKills; ++kill) {
            SCOPED_TRACE(std::string(disable ? "disable" : "enable") + " killed at " + std::to_string(kill) + "/" +
                         std::to_string(kKills - 1) + " of " + std::to_string(duration) + " ms");
            prepare();
            const win::UniqueKernelHandle process = StartMove(disable);
            if (::WaitForSingleObject(process.get(), duration * static_cast<DWORD>(kill) / (kKills - 1)) ==
                WAIT_TIMEOUT) {
                ::TerminateProcess(process.get(), 9);
                ++killed;
            }
            ASSERT_EQ(::WaitForSingleObject(process.get(), 30000), WAIT_OBJECT_0);
            ExpectEveryEntryKept(key, store.Path());
        }
        // A busy machine runs later copies faster or slower than the timed one, so only the
        // early moments are sure to cut a run.
        EXPECT_GE(killed, kKills / 4) << "runs are cut";
    }
}

// ---- Readers of the store ----

namespace {

// Another program reading the store: its handle shares reading, writing and deleting.
win::UniqueKernelHandle OpenAsReader(const std::wstring& path)
{
    return win::UniqueKernelHandle(::CreateFileW(path.c_str(), GENERIC_READ,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

} // namespace

TEST(StoreReaders, AReaderThatLetsGoWithinTheWaitIsWaitedForAndOneThatHoldsOnIsNamedAsBusy)
{
    ScopedStoreFile store;
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    store.WriteText(L"[" + locations::StoreSection(UserRun64()) + L"]\r\nStored=C:\\stored.exe\r\n");
    key.SetString(L"Live", L"C:\\live.exe");

    {
        SCOPED_TRACE("a reader that lets go after a second");
        win::UniqueKernelHandle reader = OpenAsReader(store.Path());
        ASSERT_TRUE(reader);
        std::thread letGo([&reader] {
            ::Sleep(1000);
            reader.reset();
        });
        const ConsoleRun run = RunConsoleProgram({L"disable", L"--location", kEnabledLeaf, L"--name", L"Live"});
        letGo.join();
        EXPECT_EQ(run.exitCode, 0) << run.error;
        EXPECT_FALSE(RegistryCommand(key, L"Live"));
        EXPECT_EQ(StoredCommand(store.Path(), L"Live"), L"C:\\live.exe");
    }

    const std::string before = store.Bytes();
    const win::UniqueKernelHandle reader = OpenAsReader(store.Path());
    ASSERT_TRUE(reader);
    const struct {
        const wchar_t* verb;
        const std::wstring& leaf;
        const wchar_t* name;
        const wchar_t* said;
    } cases[] = {
        {L"enable", kDisabledLeaf, L"Stored",
         L"\"Stored\": not enabled: the store of disabled entries is busy: another window or program is using it. "
         L"It stays disabled, in the store.\n"},
        {L"disable", kEnabledLeaf, L"Held",
         L"\"Held\": not disabled: the store of disabled entries is busy: another window or program is using it. "
         L"It stays enabled, in the registry.\n"},
    };
    key.SetString(L"Held", L"C:\\held.exe");
    for (const auto& c : cases) {
        SCOPED_TRACE(win::ToUtf8(c.verb) + std::string(" while a reader holds on"));
        const ULONGLONG start = ::GetTickCount64();
        const ConsoleRun run = RunConsoleProgram({c.verb, L"--location", c.leaf, L"--name", c.name});
        const ULONGLONG took = ::GetTickCount64() - start;
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(win::FromUtf8(run.error), c.said);
        EXPECT_GE(took, 2900u) << "the wait the README promises";
        EXPECT_LT(took, 20000u);
        EXPECT_EQ(store.Bytes(), before);
    }
    EXPECT_FALSE(RegistryCommand(key, L"Stored")) << "the value written is taken back";
    EXPECT_EQ(RegistryCommand(key, L"Held"), L"C:\\held.exe");
}

TEST(StoreReaders, AccessDeniedIsSaidOnlyForARefusalOfRights)
{
    ScopedStoreFile store;
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    store.Remove();
    key.SetString(L"Live", L"C:\\live.exe");
    testing_support::FaultyFiles files;
    files.swapError = ERROR_ACCESS_DENIED;
    win::ScopedSeam<win::Files> scope(files);
    const ULONGLONG start = ::GetTickCount64();
    const ConsoleRun run = RunConsoleInProcess({L"disable", L"--location", kEnabledLeaf, L"--name", L"Live"});
    EXPECT_LT(::GetTickCount64() - start, 2000u) << "a refusal of rights is not waited on";
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(win::FromUtf8(run.error).find(L"\"Live\": not disabled: the store of disabled entries could not be "
                                            L"written (" +
                                            win::SystemErrorPhrase(ERROR_ACCESS_DENIED) + L")."),
              std::wstring::npos)
        << run.error;
    EXPECT_EQ(RegistryCommand(key, L"Live"), L"C:\\live.exe");
}

// Our own listings in another process read the store without its lock, over and over, while
// this one disables and enables: no write is ever refused.
TEST(StoreReaders, ListingsInAnotherProcessNeverBreakAWriter)
{
    ScopedStoreFile store;
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    ScratchKey switches(HKEY_CURRENT_USER, kSwitchKey);
    PutInRegistry(key, store);
    std::atomic<bool> stop{false};
    std::atomic<int> listings{0};
    std::atomic<int> failedListings{0};
    std::thread reader([&] {
        while (!stop) {
            const ConsoleRun run = RunConsoleProgram({L"list", L"--location", L"Startup Entries\\Disabled Entries"});
            ++listings;
            failedListings += run.exitCode == 0 ? 0 : 1;
        }
    });
    std::vector<std::wstring> disable{L"disable", L"--location", kEnabledLeaf};
    std::vector<std::wstring> enable{L"enable", L"--location", kDisabledLeaf};
    for (const Entry& entry : kEntries) {
        for (auto* arguments : {&disable, &enable}) {
            arguments->push_back(L"--name");
            arguments->push_back(entry.name);
        }
    }
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const ConsoleRun disabled = RunConsoleProgram(disable);
        EXPECT_EQ(disabled.exitCode, 0) << disabled.error;
        const ConsoleRun enabled = RunConsoleProgram(enable);
        EXPECT_EQ(enabled.exitCode, 0) << enabled.error;
    }
    stop = true;
    reader.join();
    EXPECT_GT(listings.load(), 3);
    EXPECT_EQ(failedListings.load(), 0);
    ExpectEveryEntryKept(key, store.Path());
    for (const Entry& entry : kEntries) {
        EXPECT_EQ(RegistryCommand(key, entry.name), entry.command);
    }
}
