// Moving registry entries into the store of disabled entries and back.
#include "disabled/MoveEntries.h"

#include "locations/Catalogue.h"
#include "locations/RegistryReader.h"

#include <optional>

namespace disabled {

namespace {

using locations::RegistryOutcome;
using locations::RegistryResult;
using locations::RegistryRow;

// What happened to each row, gathered across the steps and handed back in row order. A row
// that no step failed was moved.
class Outcomes {
public:
    explicit Outcomes(const std::vector<RegistryRow>& rows) : m_rows(rows), m_failures(rows.size()) {}

    void Fail(size_t row, MoveFailure failure)
    {
        failure.name = m_rows[row].name;
        m_failures[row] = std::move(failure);
    }

    [[nodiscard]] size_t Count() const noexcept { return m_rows.size(); }

    [[nodiscard]] MoveResult Result() const
    {
        MoveResult result;
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (m_failures[i]) {
                result.failed.push_back(*m_failures[i]);
            } else {
                result.moved.push_back(m_rows[i].name);
                result.movedRows.push_back(i);
            }
        }
        return result;
    }

private:
    const std::vector<RegistryRow>& m_rows;
    std::vector<std::optional<MoveFailure>> m_failures;
};

MoveFailure Problem(MoveProblem problem, EntryPlace place)
{
    MoveFailure failure;
    failure.problem = problem;
    failure.place = place;
    return failure;
}

MoveFailure RegistryProblem(const RegistryResult& result, EntryPlace place)
{
    // A value that changed under us is told as such, not as a failed call.
    const bool changed = result.outcome == RegistryOutcome::Changed || result.outcome == RegistryOutcome::Exists;
    MoveFailure failure = Problem(changed ? MoveProblem::ValueChanged : MoveProblem::Registry, place);
    failure.registry = result;
    return failure;
}

MoveFailure StoreProblem(DWORD error, EntryPlace place, MoveProblem problem = MoveProblem::Store)
{
    MoveFailure failure = Problem(problem, place);
    failure.storeError = error;
    return failure;
}

// A store that is there but cannot be read must not be written over: every row stays put.
std::optional<DisabledStore> LoadOrFailAll(const std::wstring& storePath, EntryPlace place, Outcomes& outcomes)
{
    DWORD error = 0;
    std::optional<DisabledStore> store = DisabledStore::Load(storePath, error);
    if (!store) {
        for (size_t i = 0; i < outcomes.Count(); ++i) {
            outcomes.Fail(i, StoreProblem(error, place, MoveProblem::StoreUnreadable));
        }
    }
    return store;
}

std::wstring SectionOf(const RegistryRow& row)
{
    return locations::StoreSection(row.rootText, row.keyPath);
}

// ---- Disable ----

// Checks the row against the registry and the store and puts its line into the store copy.
std::optional<MoveFailure> PlanDisable(const RegistryRow& row, DisabledStore& store, const AskReplace& ask)
{
    const HKEY hive = locations::HiveFromRootText(row.rootText);
    if (hive == nullptr) {
        return Problem(MoveProblem::UnknownRoot, EntryPlace::Registry);
    }
    const locations::ValueRead live = locations::ReadRegistryValue(hive, row.keyPath, row.name);
    if (live.error == ERROR_FILE_NOT_FOUND) {
        return Problem(MoveProblem::ValueGone, EntryPlace::Neither);
    }
    if (!live.Ok()) {
        return RegistryProblem(locations::RegistryResultOf(live.error), EntryPlace::Registry);
    }
    if (live.value.data != row.command) {
        return Problem(MoveProblem::ValueChanged, EntryPlace::Registry);
    }
    // The value's own type decides: a REG_DWORD shows as text, but the store could not bring it
    // back; nor could it bring back text hidden behind a zero character of the data.
    StoreRefusal refusal = CheckStorable(row.name, row.command, live.value.type);
    if (refusal == StoreRefusal::None && live.textAfterZero) {
        refusal = StoreRefusal::CommandHoldsLineBreakOrZero;
    }
    if (refusal != StoreRefusal::None) {
        MoveFailure failure = Problem(MoveProblem::NotStorable, EntryPlace::Registry);
        failure.refusal = refusal;
        return failure;
    }
    const std::wstring section = SectionOf(row);
    const std::wstring stored = StoredCommand(row.command);
    if (const auto existing = store.Find(section, row.name); existing && *existing != stored) {
        if (!ask({ReplaceQuestion::Holder::StoreLine, row.name, *existing, stored})) {
            return Problem(MoveProblem::KeptExisting, EntryPlace::Registry);
        }
    }
    (void)store.Set(section, row.name, row.command);  // storable: checked above
    return std::nullopt;
}

} // namespace

MoveResult DisableEntries(const std::vector<RegistryRow>& rows, const std::wstring& storePath, const AskReplace& ask)
{
    Outcomes outcomes(rows);
    std::optional<DisabledStore> store = LoadOrFailAll(storePath, EntryPlace::Registry, outcomes);
    if (!store) {
        return outcomes.Result();
    }

    std::vector<size_t> stored;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (auto failure = PlanDisable(rows[i], *store, ask)) {
            outcomes.Fail(i, std::move(*failure));
        } else {
            stored.push_back(i);
        }
    }
    // The lines are safely on disk before any value goes.
    if (store->Changed()) {
        if (const DWORD commit = store->Commit(); commit != 0) {
            for (const size_t i : stored) {
                outcomes.Fail(i, StoreProblem(commit, EntryPlace::Registry));
            }
            return outcomes.Result();
        }
    }

    std::vector<std::pair<size_t, MoveFailure>> putBack;
    for (const size_t i : stored) {
        const RegistryResult deleted = locations::DeleteRegistryValue(rows[i]);
        // A value gone meanwhile lives on in its line, which therefore stays.
        if (deleted.Ok() || deleted.outcome == RegistryOutcome::NotFound) {
            continue;
        }
        store->RestoreEntry(SectionOf(rows[i]), rows[i].name);
        putBack.emplace_back(i, RegistryProblem(deleted, EntryPlace::Registry));
    }
    const DWORD restore = putBack.empty() ? 0 : store->Commit();
    for (auto& [i, failure] : putBack) {
        if (restore != 0) {
            failure.place = EntryPlace::Both;
            failure.storeError = restore;
        }
        outcomes.Fail(i, std::move(failure));
    }
    return outcomes.Result();
}

namespace {

// ---- Enable ----

struct PlannedWrite {
    size_t row = 0;
    HKEY hive = nullptr;
    std::wstring section;
    std::wstring command;                       // as it is written
    std::optional<locations::NameData> before;  // the live value it replaces, if any
};

std::optional<MoveFailure> PlanEnable(const RegistryRow& row, const DisabledStore& store, const AskReplace& ask,
                                      PlannedWrite& plan)
{
    plan.hive = locations::HiveFromRootText(row.rootText);
    if (plan.hive == nullptr) {
        return Problem(MoveProblem::UnknownRoot, EntryPlace::Store);
    }
    plan.section = SectionOf(row);
    plan.command = StoredCommand(row.command);
    // A line gone meanwhile still lets the value be written back; a line that now holds
    // another command is another entry, not this row's.
    if (const auto line = store.Find(plan.section, row.name); line && *line != plan.command) {
        return Problem(MoveProblem::LineChanged, EntryPlace::Store);
    }
    const locations::ValueRead live = locations::ReadRegistryValue(plan.hive, row.keyPath, row.name);
    if (live.Ok()) {
        plan.before = live.value;
    } else if (live.error != ERROR_FILE_NOT_FOUND) {
        return RegistryProblem(locations::RegistryResultOf(live.error), EntryPlace::Store);
    }
    if (plan.before && plan.before->data != plan.command) {
        if (!ask({ReplaceQuestion::Holder::RegistryValue, row.name, plan.before->data, plan.command})) {
            return Problem(MoveProblem::KeptExisting, EntryPlace::Store);
        }
    }
    return std::nullopt;
}

// Writes only over what was seen when the row was planned: no value, or the value asked about.
RegistryResult WriteBack(const RegistryRow& row, const PlannedWrite& plan)
{
    const DWORD type = RegistryTypeForStoredCommand(plan.command);
    if (!plan.before) {
        return locations::WriteNewRegistryValue(plan.hive, row.keyPath, row.name, plan.command, type);
    }
    return locations::ReplaceRegistryValue(plan.hive, row.keyPath, row.name, plan.before->data, plan.command, type);
}

// Takes the written value back out, or puts the value it replaced back, while it still holds
// what was written. Returns where the entry is then.
EntryPlace UndoWriteBack(const RegistryRow& row, const PlannedWrite& plan)
{
    RegistryResult undone;
    if (!plan.before) {
        undone = locations::DeleteRegistryValue({row.name, plan.command, row.rootText, row.keyPath});
    } else {
        undone = locations::ReplaceRegistryValue(plan.hive, row.keyPath, row.name, plan.command, plan.before->data,
                                                 plan.before->type);
    }
    // Gone or changed meanwhile: what the registry holds now is not this entry any more.
    const bool left = undone.Ok() || undone.outcome == RegistryOutcome::NotFound ||
                      undone.outcome == RegistryOutcome::Changed;
    return left ? EntryPlace::Store : EntryPlace::Both;
}

} // namespace

MoveResult EnableEntries(const std::vector<RegistryRow>& rows, const std::wstring& storePath, const AskReplace& ask)
{
    Outcomes outcomes(rows);
    std::optional<DisabledStore> store = LoadOrFailAll(storePath, EntryPlace::Store, outcomes);
    if (!store) {
        return outcomes.Result();
    }

    std::vector<PlannedWrite> plans;
    for (size_t i = 0; i < rows.size(); ++i) {
        PlannedWrite plan;
        plan.row = i;
        if (auto failure = PlanEnable(rows[i], *store, ask, plan)) {
            outcomes.Fail(i, std::move(*failure));
        } else {
            plans.push_back(std::move(plan));
        }
    }

    std::vector<const PlannedWrite*> written;
    for (const PlannedWrite& plan : plans) {
        const RegistryRow& row = rows[plan.row];
        if (const RegistryResult result = WriteBack(row, plan); !result.Ok()) {
            outcomes.Fail(plan.row, RegistryProblem(result, EntryPlace::Store));
            continue;
        }
        // A line removed meanwhile leaves the written value the entry's only copy: it is never
        // taken back.
        if (store->RemoveIfHolds(plan.section, row.name, plan.command) == RemoveOutcome::Removed) {
            written.push_back(&plan);
        }
    }
    if (!store->Changed()) {
        return outcomes.Result();
    }
    if (const DWORD commit = store->Commit(); commit != 0) {
        for (const PlannedWrite* plan : written) {
            outcomes.Fail(plan->row, StoreProblem(commit, UndoWriteBack(rows[plan->row], *plan)));
        }
    }
    return outcomes.Result();
}

} // namespace disabled
