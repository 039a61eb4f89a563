// Every platform step of Disable, Enable, Add, Edit and Remove made to fail in turn, alone and
// with the step that would undo it, in two locations: after each, every entry is where it was
// or where it was asked to go, and in both places only when the user was told so by name.
#include "disabled/DisabledStore.h"
#include "locations/Catalogue.h"
#include "locations/RegistryReader.h"
#include "res/resource.h"
#include "support/AddEditDriver.h"
#include "support/FaultTable.h"
#include "support/FaultyFiles.h"
#include "support/FaultyRegistry.h"
#include "support/MainDialogDriver.h"
#include "support/RecordingPrompts.h"
#include "support/ScratchKey.h"
#include "support/StoreFile.h"
#include "win/Handles.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// Runs the commands of the real dialog against two entries, "Faulty" and "Fine, too", while one
// chosen platform step is made to fail, then compares where the entries ended with what the user
// was told. The cases of Disable and Enable come from a shared table and are joined with local
// ones for Add, Edit and Remove. A FaultRun is built afresh for a case: its constructor puts the
// entries in their starting places, Prepare selects them with nothing failing yet, Act gives the
// command under the fault, and Check reads registry and store once the fault is lifted. The
// expected start and goal come from JourneyOf, so seeding and checking share one definition. A
// Tally passed through the runs counts the outcomes, and the tests hold its totals to fixed
// numbers.
enum class Command { Disable, Enable, Add, Edit, Remove };

// The defaults let a local case give just its description, command and step. Such a case has no
// refusal and no fixed end, so Check falls back on the general rule: at the start or at the goal,
// and named in a message if not moved.
struct FaultCase {
    const char* what;
    Command command;
    FaultStep step;
    const wchar_t* refusal = nullptr;  // a refusal of the whole command, which moves nothing
    // For Disable and Enable: where the shared table says each entry ends, and what it says of "Faulty".
    std::optional<EntryEnd> faulty = std::nullopt;
    std::optional<EntryEnd> other = std::nullopt;
    const wchar_t* told = nullptr;
};

// The faults of Add, Edit and Remove; those of Disable and Enable come from the shared table.
const FaultCase kOtherCommandCases[] = {
    {"add: key open", Command::Add, {RegistryOp::Open}},
    {"add: value read", Command::Add, {RegistryOp::QueryValue}},
    {"add: value write", Command::Add, {RegistryOp::SetValue}},
    {"edit: key open", Command::Edit, {RegistryOp::Open}},
    {"edit: value read", Command::Edit, {RegistryOp::QueryValue}},
    {"edit: value write", Command::Edit, {RegistryOp::SetValue}},
    {"remove: key open", Command::Remove, {RegistryOp::Open}},
    {"remove: value read", Command::Remove, {RegistryOp::QueryValue}},
    {"remove: value delete", Command::Remove, {RegistryOp::DeleteValue}},
    {"remove: value delete of every value", Command::Remove, {RegistryOp::DeleteValue, true}},
};

std::vector<FaultCase> AllCases()
{
    std::vector<FaultCase> cases;
    for (const MoveFaultCase& c : kMoveFaultCases) {
        // For a refusal the table's words serve twice: as `told`, which must appear in any case,
        // and as `refusal`, which makes ToldNotMoved look for these words instead of a message
        // naming the entry.
        cases.push_back({c.what, c.enable ? Command::Enable : Command::Disable, c.step, c.refusal ? c.told : nullptr,
                         c.faulty, c.other, c.told});
    }
    cases.insert(cases.end(), std::begin(kOtherCommandCases), std::end(kOtherCommandCases));
    return cases;
}

const wchar_t* const kFaulty = kFaultyName;
const wchar_t kFine[] = L"Fine, too";
const wchar_t kOldCommand[] = L"C:\\Tools\\old.exe /start";
const wchar_t kNewCommand[] = L"\"C:\\Program Files\\New\\new.exe\" -q";
// The variable must come through unexpanded: places are compared by the text of the command, so a
// move that wrote the expanded path would end as "lost or changed".
const wchar_t kFineCommand[] = L"%ProgramFiles%\\fine.exe";

// Where an entry is: its registry value's command and its store line's command, if any.
struct Place {
    // An empty optional means no entry there, which differs from an entry with an empty command.
    // Equality takes in both members, so an entry with the right registry value and a leftover
    // store line does not count as moved.
    std::optional<std::wstring> registry;
    std::optional<std::wstring> store;
    bool operator==(const Place&) const = default;
};

std::string Show(const Place& place)
{
    return "registry " + (place.registry ? win::ToUtf8(*place.registry) : std::string("-")) + ", store " +
           (place.store ? win::ToUtf8(*place.store) : std::string("-"));
}

struct Journey {
    Place from;
    Place to;
};

// Where each entry starts, and where the command asks it to go.
Journey JourneyOf(Command command, const std::wstring& name)
{
    const bool faulty = name == kFaulty;
    const std::wstring old = faulty ? kOldCommand : kFineCommand;
    switch (command) {
    case Command::Disable:
        return {{old, {}}, {{}, old}};
    case Command::Enable:
        return {{{}, old}, {old, {}}};
    case Command::Add:
        return faulty ? Journey{{}, {kNewCommand, {}}} : Journey{{old, {}}, {old, {}}};
    case Command::Edit:
        return faulty ? Journey{{old, {}}, {kNewCommand, {}}} : Journey{{old, {}}, {old, {}}};
    default:
        return {{old, {}}, {}};
    }
}

// Where the shared table has an entry of Disable or Enable end, with the command it started with.
Place EndOf(EntryEnd end, const Journey& journey)
{
    const std::wstring command = journey.from.registry ? *journey.from.registry : journey.from.store.value_or(L"");
    return {end != EntryEnd::Store ? std::optional(command) : std::nullopt,
            end != EntryEnd::Registry ? std::optional(command) : std::nullopt};
}

// The message says that the entry did not get there.
bool ToldNotMoved(const FaultCase& c, const std::wstring& name, const std::wstring& told)
{
    // A refusal concerns the whole command, so its words are enough for either entry and the name
    // is not looked for.
    if (c.refusal != nullptr) {
        return win::Contains(told, c.refusal);
    }
    const Command command = c.command;
    const std::wstring quoted = L"\"" + name + L"\"";
    switch (command) {
    case Command::Disable:
    case Command::Enable:
        return win::Contains(told, quoted + L": ");
    case Command::Add:
        return win::Contains(told, quoted + L", startup entry is not added.");
    case Command::Edit:
        return win::Contains(told, quoted + L", startup entry is not updated.");
    default:
        return win::Contains(told, quoted + L" could not be deleted: ");
    }
}

// Where the entries ended, over the whole table.
struct Tally {
    int runs = 0;
    int stayed = 0;
    int moved = 0;
    int inBoth = 0;
};

class FaultRun {
public:
    // The body runs after all members are built, so the dialog already exists when the entries are
    // written; they are seeded before Prepare selects the node and reads its rows.
    FaultRun(const locations::RegistryLocation& location, const FaultCase& c, Tally& tally)
        : m_location(location), m_case(c), m_tally(tally), m_section(locations::StoreSection(location)),
          m_key(location.hive, location.keyPath)
    {
        for (const wchar_t* name : {kFaulty, kFine}) {
            const Place from = JourneyOf(c.command, name).from;
            if (from.registry) {
                m_key.SetString(name, *from.registry, REG_EXPAND_SZ);
            }
            if (from.store) {
                StoreLine(name, *from.store);
            }
        }
    }

    void Run()
    {
        // Selecting comes ahead of the faults, so that reading the list cannot use up or trip over
        // a failure meant for the command.
        Prepare();
        {
            FaultyRegistry registry;
            if (m_case.step.registry) {
                // Opening concerns a key and not a value, so that fault carries no value name.
                // Otherwise the name limits it: a failing DeleteValue hits "Faulty" and leaves
                // "Fine, too" deletable, while the same step with everyValue hits both.
                const auto value = m_case.step.everyValue || *m_case.step.registry == RegistryOp::Open
                                       ? std::nullopt
                                       : std::optional<std::wstring>(kFaulty);
                registry.Fail(*m_case.step.registry, ERROR_ACCESS_DENIED, m_location.keyPath, value);
            }
            FaultyFiles files;
            files.writeError = m_case.step.writeError;
            files.swapError = m_case.step.swapError;
            files.swapsBeforeFailing = m_case.step.swapsBeforeFailing;
            files.folderError = m_case.step.folderError;
            win::ScopedSeam<win::Files> seam(files);
            // A share mode of 0 makes other attempts to open the store fail for as long as this
            // handle lives. OPEN_EXISTING needs a file to be there, which Prepare sees to.
            const win::UniqueKernelHandle locked(m_case.step.lockStore ? ::CreateFileW(m_store.Path().c_str(),
                                                                                       GENERIC_READ, 0, nullptr,
                                                                                       OPEN_EXISTING, 0, nullptr)
                                                                       : INVALID_HANDLE_VALUE);
            ASSERT_EQ(static_cast<bool>(locked), m_case.step.lockStore);
            Act();
        }
        // Runs after the inner block has closed the lock and taken out the failing doubles; with
        // the store still locked, PlaceOf could not load it.
        Check();
    }

private:
    // Goes through the store's own Load, Set and Commit, so the seeded line has the form the
    // program itself writes. It has to return void because the ASSERT macros return from the
    // function they stand in.
    void StoreLine(const std::wstring& name, const std::wstring& command) const
    {
        DWORD error = 0;
        auto store = disabled::DisabledStore::Load(m_store.Path(), error);
        ASSERT_TRUE(store);
        ASSERT_EQ(store->Set(m_section, name, command), disabled::StoreRefusal::None);
        ASSERT_TRUE(store->CommitIfUnchanged().Ok());
    }

    void Prepare()
    {
        // RemoveDirectoryW takes an empty folder only. That holds for Disable, whose entries both
        // start in the registry; for Enable the folder already contains the seeded store.
        if (m_case.step.folderError != 0 && m_case.command == Command::Disable) {
            // The folder is made only when it is missing.
            ASSERT_TRUE(::RemoveDirectoryW(disabled::GetDisabledStoreFolder().value().c_str()));
        }
        // Enable has a store from the seeding, but Disable starts without one, so a file with
        // nothing but a comment line is made for the lock to hold.
        if (m_case.step.lockStore && !m_store.Exists()) {
            m_store.WriteText(L"; a store to lock\r\n");
        }
        const bool fromStore = m_case.command == Command::Enable;
        m_driver.SelectNode(
            locations::LeafOf(m_location, fromStore ? locations::Side::Disabled : locations::Side::Enabled).path);
        const win::ListView& list = m_driver.Dialog().m_listEntries;
        const std::vector<Row> rows = m_driver.EntryRows();
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            // Edit gets the one row named "Faulty"; the other commands get every row, which shows
            // whether a failure on one entry disturbs the other.
            const bool wanted = m_case.command != Command::Edit || rows[static_cast<size_t>(i)][0] == kFaulty;
            list.SetSelected(i, wanted);
        }
    }

    void Act()
    {
        // Shared by Add and Edit: a new entry also needs its name and the three choices that make
        // up its location, while an edited one keeps them and gets a new command.
        const auto typeNew = [this](HWND dialog) {
            if (m_case.command == Command::Add) {
                Type(dialog, IDC_EDIT_NAME, kFaulty);
                Choose(dialog, IDC_COMBO_ROOT, m_location.rootText);
                Choose(dialog, IDC_COMBO_KEY, m_location.typeText);
                Choose(dialog, IDC_COMBO_VIEW, m_location.viewLabel);
            }
            Type(dialog, IDC_EDIT_COMMAND, kNewCommand);
            Click(dialog, IDOK);
        };
        switch (m_case.command) {
        case Command::Disable:
            m_driver.Command(ID_EDIT_DISABLE);
            break;
        case Command::Enable:
            m_driver.Command(ID_EDIT_ENABLE);
            break;
        case Command::Add:
            OnEveryDialog([this] { m_driver.Command(IDC_BTN_ADDNEW); }, typeNew);
            break;
        case Command::Edit:
            OnEveryDialog([this] { m_driver.Command(ID_EDIT_EDIT); }, typeNew);
            break;
        case Command::Remove:
            m_driver.Command(ID_EDIT_REMOVE);
            break;
        }
    }

    // Reads the registry value and the store afresh instead of asking the dialog, so a list that
    // shows the wrong thing cannot hide a lost entry.
    [[nodiscard]] Place PlaceOf(const std::wstring& name) const
    {
        Place place;
        if (const auto value = m_key.Get(name)) {
            place.registry = locations::DataAsText(value->bytes);
        }
        DWORD error = 0;
        const auto store = disabled::DisabledStore::Load(m_store.Path(), error);
        EXPECT_TRUE(store) << "the store cannot be read";
        if (store) {
            place.store = store->Find(m_section, name);
        }
        return place;
    }

    void Check()
    {
        ++m_tally.runs;
        const std::wstring told = m_prompts.AllText();
        SCOPED_TRACE("told: " + win::ToUtf8(told));
        if (m_case.told != nullptr) {
            EXPECT_TRUE(win::Contains(told, m_case.told)) << "not in the words the shared table has";
        }
        for (const wchar_t* name : {kFaulty, kFine}) {
            SCOPED_TRACE(win::ToUtf8(name));
            const Journey journey = JourneyOf(m_case.command, name);
            const Place now = PlaceOf(name);
            // The union of start and goal: for Disable of "Faulty" this is the old command on both
            // sides. For Add, Edit and Remove the store side stays empty, so the test for both
            // sides below keeps them out of the inBoth count.
            const Place both{journey.from.registry ? journey.from.registry : journey.to.registry,
                             journey.from.store ? journey.from.store : journey.to.store};
            // The name is made a std::wstring so that characters are compared, not pointers. Local
            // cases have no fixed end and skip this check.
            if (const auto end = name == std::wstring(kFaulty) ? m_case.faulty : m_case.other) {
                EXPECT_EQ(now, EndOf(*end, journey)) << "the shared table has it end elsewhere: " << Show(now);
            }
            // The goal is tested first, so an entry that was not to move counts as moved: "Fine,
            // too" in the six Add and Edit cases gives 12 of the 30 over two locations. The
            // message check is skipped for it, as it had nowhere to go.
            if (now == journey.to) {
                ++m_tally.moved;
                if (!(journey.from == journey.to)) {
                    EXPECT_FALSE(ToldNotMoved(m_case, name, told)) << "moved, but told it was not";
                }
            } else if (now == journey.from) {
                ++m_tally.stayed;
                EXPECT_TRUE(ToldNotMoved(m_case, name, told)) << "not moved, and not told";
            } else if (now == both && both.registry && both.store) {
                ++m_tally.inBoth;
                EXPECT_TRUE(ToldNotMoved(m_case, name, told) && win::Contains(told, kNowInBoth))
                    << "in both places, and not told";
            } else {
                // Reached by an entry that is gone, altered or half changed. It adds to no
                // counter, so the totals of the test fall short as well.
                ADD_FAILURE() << "lost or changed: " << Show(now) << "; it was " << Show(journey.from)
                              << " and was to be " << Show(journey.to);
            }
        }
    }

    const locations::RegistryLocation& m_location;
    const FaultCase& m_case;
    Tally& m_tally;
    std::wstring m_section;
    // Members are built in this order and destroyed in reverse: the prompts are in place before
    // the dialog exists and outlast it, and the store file and key outlast both.
    ScopedStoreFile m_store;
    ScratchKey m_key;
    RecordingPrompts m_prompts;
    MainDialogDriver m_driver;
};

} // namespace

TEST(FaultMatrix, AfterEveryFailingStepEachEntryIsWhereItWasOrWhereItWasToGo)
{
    const auto& all = locations::RegistryLocations();
    const std::vector<FaultCase> cases = AllCases();
    Tally tally;
    // The machine's 32-bit key that a fresh system lacks, and the user's own 64-bit one.
    for (const locations::RegistryLocation* location : {&all[6], &all[1]}) {
        for (const FaultCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in " + win::ToUtf8(locations::StoreSection(*location)));
            FaultRun(*location, c, tally).Run();
        }
    }
    std::cout << "fault matrix: " << tally.runs << " faults injected; of their entries " << tally.moved
              << " went where they were to go, " << tally.stayed << " stayed where they were (told), " << tally.inBoth
              << " are in both places (told)" << std::endl;
    // Every fault fired and came to what it comes to: a fault that stopped firing (the double
    // faults above all) would leave its entries where they were to go and change these.
    EXPECT_EQ(tally.runs, static_cast<int>(2 * cases.size()));
    // The three totals add up to 124: two entries in each of 62 runs, which is 31 cases in two
    // locations. A case added here or to the shared table changes them.
    EXPECT_EQ(tally.moved, 30);
    EXPECT_EQ(tally.stayed, 82);
    EXPECT_EQ(tally.inBoth, 12);
}

TEST(FaultMatrix, OnThePolicyRunKeyEachEntryIsWhereItWasOrWhereItWasToGo)
{
    const std::vector<FaultCase> cases = AllCases();
    // The machine's policy Run key, which a fresh system lacks too and which keeps no switches:
    // Disable, Enable and Remove as on Run (Add and Edit name the Run and RunOnce keys only).
    Tally policy;
    // Counted apart because skipped cases make cases.size() too large. The totals below add up to
    // 50, two entries for each of 25 runs: the 31 cases less three of Add and three of Edit.
    int policyCases = 0;
    const locations::RegistryLocation& policyRun = locations::PolicyRunLocations()[1];
    for (const FaultCase& c : cases) {
        if (c.command == Command::Add || c.command == Command::Edit) {
            continue;
        }
        SCOPED_TRACE(std::string(c.what) + " in " + win::ToUtf8(locations::StoreSection(policyRun)));
        FaultRun(policyRun, c, policy).Run();
        ++policyCases;
    }
    std::cout << "fault matrix, policy Run key: " << policy.runs << " faults injected; " << policy.moved << " moved, "
              << policy.stayed << " stayed (told), " << policy.inBoth << " in both places (told)" << std::endl;
    EXPECT_EQ(policy.runs, policyCases);
    EXPECT_EQ(policy.moved, 7);
    EXPECT_EQ(policy.stayed, 37);
    EXPECT_EQ(policy.inBoth, 6);
}
