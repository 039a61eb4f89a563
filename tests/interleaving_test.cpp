// Two writers of the store at once: a command of one window interleaved with a command of
// another window, or with a hand edit of the store, at each of its steps. Wine's registry and
// the real store file; the other window's command runs on a thread of its own where the first
// one holds the store's lock, as it would in a process of its own. Every entry ends in exactly
// one place, and what the other writer did stays done.
#include "disabled/DisabledStore.h"
#include "disabled/MoveEntries.h"
#include "disabled/StoreLock.h"
#include "locations/Catalogue.h"
#include "locations/RegistryReader.h"
#include "locations/StartupSwitch.h"
#include "support/ScratchKey.h"
#include "support/StoreFile.h"
#include "win/Files.h"
#include "win/Registry.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using disabled::MoveDirection;
using testing_support::ScopedStoreFile;
using testing_support::ScratchKey;

namespace {

// The user's 64-bit Run key.
const locations::RegistryLocation& kUserRun = *locations::FindLocation(locations::kRootCurrentUser, L"Run", L"64Bit");
const std::wstring kSection = locations::StoreSection(kUserRun);

// The points of the first command at which the other writer acts.
enum class Step { BeforeCommand, Question, Lock, StoreWrite, RegistryStep, LastStoreWrite, SwitchStep };

const char* StepName(Step step)
{
    constexpr const char* kNames[] = {"before the command",      "at its question",     "at its lock",
                                      "at its store write",      "at its registry step", "at its last store write",
                                      "at its Windows switch step"};
    return kNames[static_cast<int>(step)];
}

// Runs the other writer once, when the first command's thread reaches the chosen step.
class StepTrigger {
public:
    StepTrigger(Step step, std::function<void()> action) : m_step(step), m_action(std::move(action)) {}

    void Reach(Step step)
    {
        if (std::this_thread::get_id() != m_owner || m_fired || step != m_step) {
            return;
        }
        m_fired = true;
        m_action();
    }
    void StoreWriteStarts()
    {
        if (std::this_thread::get_id() == m_owner && !m_fired) {
            Reach(++m_writes == 1 ? Step::StoreWrite : Step::LastStoreWrite);
        }
    }
    [[nodiscard]] bool Fired() const { return m_fired; }
    [[nodiscard]] bool OnOwner() const { return std::this_thread::get_id() == m_owner; }

private:
    Step m_step;
    std::function<void()> m_action;
    std::thread::id m_owner = std::this_thread::get_id();
    bool m_fired = false;
    int m_writes = 0;
};

// The other writer's first try for the store's lock, told to the first command's thread.
class OtherLockTry {
public:
    void Tried(bool got)
    {
        if (!m_tried.exchange(true)) {
            m_got = got;
            ::SetEvent(m_event.get());
        }
    }
    // Whether the other writer got the lock at its first try; nothing when it did not try in time.
    [[nodiscard]] std::optional<bool> Wait() const
    {
        if (::WaitForSingleObject(m_event.get(), 10000) != WAIT_OBJECT_0) {
            return std::nullopt;
        }
        return m_got.load();
    }

private:
    win::UniqueKernelHandle m_event{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<bool> m_tried{false};
    std::atomic<bool> m_got{false};
};

// The real file system and registry, telling the trigger where the first command is; the
// delete of "Stuck" by the first command is denied, so that Disable has a last store write.
class SteppedFiles : public win::Files {
public:
    explicit SteppedFiles(StepTrigger& trigger, OtherLockTry* otherTry = nullptr)
        : m_trigger(trigger), m_otherTry(otherTry), m_scope(*this)
    {
    }
    DWORD OpenExclusive(const std::wstring& path, win::UniqueKernelHandle& handle) override
    {
        const DWORD error = Files::OpenExclusive(path, handle);
        if (error == 0) {
            m_trigger.Reach(Step::Lock);
        }
        if (m_otherTry != nullptr && !m_trigger.OnOwner()) {
            m_otherTry->Tried(error == 0);
        }
        return error;
    }
    DWORD WriteNewFile(const std::wstring& path, std::string_view bytes) override
    {
        m_trigger.StoreWriteStarts();
        return Files::WriteNewFile(path, bytes);
    }
    DWORD WriteNewFileInPieces(const std::wstring& path, const win::WritePieces& pieces) override
    {
        m_trigger.StoreWriteStarts();
        return Files::WriteNewFileInPieces(path, pieces);
    }

private:
    StepTrigger& m_trigger;
    OtherLockTry* m_otherTry;
    win::ScopedSeam<win::Files> m_scope;
};

class SteppedRegistry : public win::Registry {
public:
    explicit SteppedRegistry(StepTrigger& trigger) : m_trigger(trigger), m_scope(*this) {}
    // Disable's switch step begins by making (or opening) the key of the switches.
    LSTATUS CreateKey(HKEY parent, const std::wstring& path, REGSAM access, win::UniqueKey& key) override
    {
        if (path.find(L"StartupApproved") != std::wstring::npos) {
            m_trigger.Reach(Step::SwitchStep);
        }
        return Real().CreateKey(parent, path, access, key);
    }
    LSTATUS SetValue(HKEY key, const std::wstring& name, DWORD type, const BYTE* data, DWORD size) override
    {
        m_trigger.Reach(Step::RegistryStep);
        return Real().SetValue(key, name, type, data, size);
    }
    LSTATUS DeleteValue(HKEY key, const std::wstring& name) override
    {
        m_trigger.Reach(Step::RegistryStep);
        if (name == L"Stuck" && m_trigger.OnOwner()) {
            return ERROR_ACCESS_DENIED;
        }
        return Real().DeleteValue(key, name);
    }

private:
    StepTrigger& m_trigger;
    win::ScopedSeam<win::Registry> m_scope;
};

locations::RegistryRow Row(const std::wstring& name, const std::wstring& command)
{
    return {&kUserRun, name, command};
}

struct Entry {
    const wchar_t* name;
    const wchar_t* command;
    bool inStore;  // where it is at the start
};

// "Ask" is in both places under one name with two commands, so the command that moves it asks
// first; the user says yes. Everything else is in one place.
const Entry kEntries[] = {
    {L"Ask", L"C:\\ask.exe", false}, {L"Ask", L"C:\\old-ask.exe", true},
    {L"Y", L"C:\\y.exe", false},     {L"Stuck", L"C:\\stuck.exe", false},
    {L"Z", L"C:\\z.exe", false},     {L"W", L"C:\\w.exe", true},
    {L"EY", L"C:\\ey.exe", true},    {L"EZ", L"C:\\ez.exe", true},
};

std::vector<locations::RegistryRow> Rows(const std::vector<std::wstring>& names, bool stored)
{
    std::vector<locations::RegistryRow> rows;
    for (const std::wstring& name : names) {
        for (const Entry& entry : kEntries) {
            if (name == entry.name && entry.inStore == stored) {
                rows.push_back(Row(entry.name, entry.command));
            }
        }
    }
    return rows;
}

const disabled::AskReplace kYes = [](const disabled::ReplaceQuestion&) { return true; };

// A command of the other window.
struct OtherCommand {
    MoveDirection direction;
    std::vector<std::wstring> names;
};

disabled::MovePlan PlanOther(const OtherCommand& other, const std::wstring& storePath)
{
    const bool enable = other.direction == MoveDirection::Enable;
    return enable ? disabled::PlanEnable(Rows(other.names, true), storePath, kYes)
                  : disabled::PlanDisable(Rows(other.names, false), storePath, kYes);
}

// A text editor's change: the file read, changed and written over in place, with no lock.
void EditByHand(const std::wstring& storePath, const std::function<void(disabled::StoreText&)>& change)
{
    std::string bytes;
    ASSERT_EQ(win::ReadWholeFile(storePath, bytes), 0u);
    disabled::StoreText text = disabled::StoreText::Parse(disabled::DecodeStoreBytes(bytes));
    change(text);
    const std::string written = disabled::EncodeStoreText(text.Text());
    const win::UniqueKernelHandle file(::CreateFileW(storePath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD done = 0;
    ASSERT_TRUE(::WriteFile(file.get(), written.data(), static_cast<DWORD>(written.size()), &done, nullptr));
}

struct Places {
    bool registry;
    bool store;
};

Places Where(const ScratchKey& key, const ScopedStoreFile& file, const std::wstring& name)
{
    DWORD error = 0;
    const auto store = disabled::DisabledStore::Load(file.Path(), error);
    return {key.Get(name).has_value(), store && store->Find(kSection, name).has_value()};
}

std::optional<std::wstring> StoredCommand(const ScopedStoreFile& file, const std::wstring& name)
{
    DWORD error = 0;
    const auto store = disabled::DisabledStore::Load(file.Path(), error);
    return store ? store->Find(kSection, name) : std::nullopt;
}

void Prepare(const ScratchKey& key, const ScopedStoreFile& file)
{
    std::wstring text = L"[" + kSection + L"]\r\n";
    for (const Entry& entry : kEntries) {
        if (entry.inStore) {
            text += std::wstring(entry.name) + L"=" + entry.command + L"\r\n";
        } else {
            key.SetString(entry.name, entry.command);
        }
    }
    file.WriteText(text);
}

struct Interleaving {
    const char* what;
    MoveDirection first;
    std::vector<std::wstring> firstNames;
    std::optional<OtherCommand> other;                       // another window's command
    std::function<void(disabled::StoreText&)> handEdit;      // or a hand edit
    std::vector<std::wstring> otherOnly;  // entries only the other writer moves: they stay as it left them
};

void AddHandLine(disabled::StoreText& text)
{
    text.Set(kSection, L"H", L"C:\\by hand.exe");
}

const Interleaving kInterleavings[] = {
    {"disable against disable", MoveDirection::Disable, {L"Ask", L"Y", L"Stuck"},
     OtherCommand{MoveDirection::Disable, {L"Y", L"Z"}}, {}, {L"Z"}},
    {"disable against enable", MoveDirection::Disable, {L"Ask", L"Y", L"Stuck"},
     OtherCommand{MoveDirection::Enable, {L"Ask", L"W"}}, {}, {L"W"}},
    {"enable against disable", MoveDirection::Enable, {L"Ask", L"EY"},
     OtherCommand{MoveDirection::Disable, {L"Ask", L"Z"}}, {}, {L"Z"}},
    {"enable against enable", MoveDirection::Enable, {L"Ask", L"EY"},
     OtherCommand{MoveDirection::Enable, {L"EY", L"EZ"}}, {}, {L"EZ"}},
    {"disable against a hand edit that adds a line and changes the line asked about", MoveDirection::Disable,
     {L"Ask", L"Y", L"Stuck"}, std::nullopt,
     [](disabled::StoreText& text) {
         AddHandLine(text);
         text.Set(kSection, L"Ask", L"C:\\edited-ask.exe");
     },
     {L"H"}},
    {"enable against a hand edit that adds a line and changes a moving line", MoveDirection::Enable,
     {L"Ask", L"EY"}, std::nullopt,
     [](disabled::StoreText& text) {
         AddHandLine(text);
         text.Set(kSection, L"EY", L"C:\\edited-ey.exe");
     },
     {L"H"}},
};

// "moved A, B; kept C (why)", for the record of what each interleaving came to.
std::string Summary(const disabled::MoveResult& result)
{
    constexpr const char* kProblems[] = {"not storable",     "value gone",    "value changed",     "value hides text",
                                         "line changed",     "line gone",     "kept existing", "registry",          "store unreadable",
                                         "store not written", "store busy",   "no lock"};
    static_assert(std::size(kProblems) == static_cast<size_t>(disabled::MoveProblem::StoreLock) + 1,
                  "one word for every problem, in its order");
    std::ostringstream text;
    text << "moved";
    for (const std::wstring& name : result.moved) {
        text << ' ' << win::ToUtf8(name);
    }
    for (const disabled::MoveFailure& failure : result.failed) {
        text << "; kept " << win::ToUtf8(failure.name) << " (" << kProblems[static_cast<int>(failure.problem)] << ')';
    }
    return text.str();
}

constexpr Step kSteps[] = {Step::BeforeCommand, Step::Question,     Step::Lock,
                           Step::StoreWrite,    Step::RegistryStep, Step::LastStoreWrite};

} // namespace

TEST(Interleaving, EveryEntryEndsInExactlyOnePlaceWhateverTheOtherWriterDidAndWhen)
{
    for (const Interleaving& c : kInterleavings) {
        for (const Step step : kSteps) {
            // Enable's store write is its last.
            if (step == Step::LastStoreWrite && c.first == MoveDirection::Enable) {
                continue;
            }
            SCOPED_TRACE(std::string(c.what) + ", " + StepName(step));
            ScopedStoreFile file;
            ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
            Prepare(key, file);
            const std::wstring storePath = file.Path();

            std::optional<disabled::MoveResult> otherResult;
            std::thread otherThread;
            const auto otherActs = [&] {
                if (c.handEdit) {
                    EditByHand(storePath, c.handEdit);
                    return;
                }
                disabled::MovePlan plan = PlanOther(*c.other, storePath);
                const bool firstHoldsLock = step >= Step::Lock;
                if (!firstHoldsLock) {
                    otherResult = disabled::CarryOut(plan);
                    return;
                }
                // It waits for the lock as a second process would.
                otherThread = std::thread([&otherResult, plan = std::move(plan)] { otherResult = disabled::CarryOut(plan); });
            };
            StepTrigger trigger(step, otherActs);
            SteppedFiles files(trigger);
            SteppedRegistry registry(trigger);

            trigger.Reach(Step::BeforeCommand);
            const disabled::AskReplace ask = [&](const disabled::ReplaceQuestion&) {
                trigger.Reach(Step::Question);
                return true;
            };
            const disabled::MovePlan plan = c.first == MoveDirection::Disable
                                                ? disabled::PlanDisable(Rows(c.firstNames, false), storePath, ask)
                                                : disabled::PlanEnable(Rows(c.firstNames, true), storePath, ask);
            const disabled::MoveResult result = disabled::CarryOut(plan);
            if (otherThread.joinable()) {
                otherThread.join();
            }
            EXPECT_TRUE(trigger.Fired());
            if (c.other) {
                ASSERT_TRUE(otherResult);
                for (const disabled::MoveFailure& failure : otherResult->failed) {
                    EXPECT_NE(failure.problem, disabled::MoveProblem::StoreBusy) << "the other waited in vain";
                }
            }

            for (const wchar_t* name : {L"Y", L"Stuck", L"Z", L"W", L"EY", L"EZ", L"H"}) {
                SCOPED_TRACE(win::ToUtf8(name));
                const Places places = Where(key, file, name);
                const bool existed = std::wstring(name) != L"H" || c.handEdit;
                if (existed) {
                    EXPECT_NE(places.registry, places.store) << "in the registry: " << places.registry;
                }
            }
            const Places asked = Where(key, file, L"Ask");
            EXPECT_TRUE(asked.registry || asked.store) << "Ask is nowhere";
            for (const std::wstring& name : c.otherOnly) {
                SCOPED_TRACE(win::ToUtf8(name));
                const bool otherDisabled = c.handEdit || c.other->direction == MoveDirection::Disable;
                EXPECT_EQ(Where(key, file, name).store, otherDisabled) << "what the other writer did was undone";
            }
            // Stuck's delete was denied: it is back where it was, its line taken out again.
            EXPECT_FALSE(Where(key, file, L"Stuck").store);
            // A line changed by hand is somebody's new entry: it is never taken for ours.
            if (c.handEdit && c.first == MoveDirection::Enable) {
                EXPECT_EQ(StoredCommand(file, L"EY"), L"C:\\edited-ey.exe");
            }
            EXPECT_FALSE(result.moved.empty()) << "the first command moved nothing";
            std::printf("%s, %s: first %s%s%s\n", c.what, StepName(step), Summary(result).c_str(),
                        otherResult ? "; other " : "", otherResult ? Summary(*otherResult).c_str() : "");
        }
    }
}

// A writer that cannot have the lock within the constant wait leaves every row where it was and
// says the store is busy; a lock file that cannot be made leaves them too and says why.
TEST(Interleaving, WithoutTheLockNothingMovesAndEachRowIsToldWhy)
{
    ScopedStoreFile file;
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    Prepare(key, file);
    const struct {
        const char* what;
        bool holdLock;  // otherwise the lock's path is taken by a folder
        disabled::MoveProblem told;
    } cases[] = {
        {"another writer holds the lock", true, disabled::MoveProblem::StoreBusy},
        {"the lock file cannot be made", false, disabled::MoveProblem::StoreLock},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring lockPath = disabled::StoreLockPath(file.Path());
        win::UniqueKernelHandle held;
        if (c.holdLock) {
            ASSERT_EQ(win::FileSystem().OpenExclusive(lockPath, held), 0u);
        } else {
            ASSERT_TRUE(::CreateDirectoryW(lockPath.c_str(), nullptr));
        }
        for (const MoveDirection direction : {MoveDirection::Disable, MoveDirection::Enable}) {
            const bool enable = direction == MoveDirection::Enable;
            const ULONGLONG start = ::GetTickCount64();
            const disabled::MoveResult result =
                enable ? disabled::EnableEntries(Rows({L"W"}, true), file.Path(), kYes)
                       : disabled::DisableEntries(Rows({L"Y"}, false), file.Path(), kYes);
            const ULONGLONG waited = ::GetTickCount64() - start;
            ASSERT_EQ(result.failed.size(), 1u);
            EXPECT_TRUE(result.moved.empty());
            EXPECT_EQ(result.failed[0].problem, c.told);
            EXPECT_EQ(result.failed[0].place, enable ? disabled::EntryPlace::Store : disabled::EntryPlace::Registry);
            if (c.holdLock) {
                EXPECT_GE(waited, disabled::kStoreLockWaitMs - 50);
                EXPECT_LT(waited, disabled::kStoreLockWaitMs + 2000) << "no window waits for ever";
            } else {
                EXPECT_NE(result.failed[0].storeError, 0u);
                EXPECT_LT(waited, 1000u) << "a lock file that cannot be made is not waited for";
            }
        }
        EXPECT_TRUE(Where(key, file, L"Y").registry && !Where(key, file, L"Y").store);
        EXPECT_TRUE(Where(key, file, L"W").store && !Where(key, file, L"W").registry);
        if (!c.holdLock) {
            ASSERT_TRUE(::RemoveDirectoryW(lockPath.c_str()));
        }
    }
    // A lock left by a window that ended is no lock: the handle went with it.
    win::UniqueKernelHandle crashed;
    ASSERT_EQ(win::FileSystem().OpenExclusive(disabled::StoreLockPath(file.Path()), crashed), 0u);
    crashed.reset();
    const disabled::MoveResult result = disabled::DisableEntries(Rows({L"Y"}, false), file.Path(), kYes);
    EXPECT_EQ(result.moved, std::vector<std::wstring>{L"Y"});
}

// Disable's switch step runs under the store's lock: another window's Enable of the entry just
// disabled, started at that step, waits for the lock and turns the switch on after our "off".
// Were the lock free there, its whole Enable would run first and our "off" would be written
// over it: the entry back in its key, and Windows not starting it.
TEST(Interleaving, AnEnableAtTheSwitchStepOfADisableTurnsTheSwitchOnAfterIt)
{
    ScopedStoreFile file;
    ScratchKey key(HKEY_CURRENT_USER, locations::kRunKey64);
    ScratchKey switches(HKEY_CURRENT_USER, std::wstring(locations::kStartupApprovedKey) + L"\\Run");
    const std::wstring command = L"C:\\tool.exe";
    key.SetString(L"Tool", command);
    // On before: Enable puts that back, so an "on" after both can only be the other window's.
    const std::vector<BYTE> on{0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    switches.Set(L"Tool", REG_BINARY, on.data(), static_cast<DWORD>(on.size()));
    file.WriteText(L"[" + kSection + L"]\r\n");
    const std::wstring storePath = file.Path();

    OtherLockTry otherTry;
    std::optional<disabled::MoveResult> otherResult;
    std::thread otherThread;
    std::optional<bool> otherGotLock;
    StepTrigger trigger(Step::SwitchStep, [&] {
        // Planned now, it finds the line our Disable wrote and no value in the key.
        disabled::MovePlan plan = disabled::PlanEnable({Row(L"Tool", command)}, storePath, kYes);
        otherThread = std::thread([&otherResult, plan = std::move(plan)] { otherResult = disabled::CarryOut(plan); });
        otherGotLock = otherTry.Wait();
        if (otherGotLock == true) {
            otherThread.join();
        }
    });
    SteppedFiles files(trigger, &otherTry);
    SteppedRegistry registry(trigger);

    const disabled::MoveResult result = disabled::DisableEntries({Row(L"Tool", command)}, storePath, kYes);
    if (otherThread.joinable()) {
        otherThread.join();
    }
    ASSERT_TRUE(trigger.Fired());
    EXPECT_EQ(otherGotLock, std::optional<bool>(false)) << "the other window had the lock during our switch step";
    EXPECT_EQ(result.moved, std::vector<std::wstring>{L"Tool"});
    EXPECT_TRUE(result.switchLines.empty());
    ASSERT_TRUE(otherResult);
    EXPECT_EQ(otherResult->moved, std::vector<std::wstring>{L"Tool"});
    EXPECT_TRUE(otherResult->switchLines.empty());

    const Places places = Where(key, file, L"Tool");
    EXPECT_TRUE(places.registry && !places.store) << "enabled by the other window, in one place";
    const auto value = switches.Get(L"Tool");
    ASSERT_TRUE(value) << "our Disable turned the switch off";
    EXPECT_EQ(locations::DecodeSwitch(value->type, value->bytes).state, locations::SwitchState::On)
        << "our off was written over the other window's Enable";
}
