// Moving registry entries into the store of disabled entries and back.
#include "disabled/MoveEntries.h"

#include "disabled/StoreWrite.h"
#include "disabled/SwitchFollowUp.h"
#include "disabled/SwitchRecords.h"

#include "locations/Catalogue.h"
#include "win/Files.h"

#include <algorithm>

namespace disabled {

namespace {

using locations::RegistryOutcome;
using locations::RegistryResult;
using locations::RegistryRow;

// What happened to each row, gathered across the steps and handed back in row order. A row
// that no step failed was moved.
class Outcomes {
public:
    explicit Outcomes(const MovePlan& plan) : m_rows(plan.rows), m_failures(plan.refused) {}

    void Fail(size_t row, MoveFailure failure)
    {
        failure.name = m_rows[row].name;
        m_failures[row] = std::move(failure);
    }

    void KeyMade(std::wstring key) { m_keysMade.push_back(std::move(key)); }

    [[nodiscard]] MoveResult Result() const
    {
        MoveResult result;
        result.keysMade = m_keysMade;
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
    std::vector<std::wstring> m_keysMade;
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

MoveFailure StoreProblem(MoveProblem problem, DWORD error, EntryPlace place)
{
    // A store that others kept open through every try of the swap is busy, as it is while
    // another writer holds the lock: not a failure of the disk.
    if (problem == MoveProblem::Store && win::IsBusyError(error)) {
        problem = MoveProblem::StoreBusy;
    }
    MoveFailure failure = Problem(problem, place);
    failure.storeError = error;
    return failure;
}

// Where a row's entry is now: its value holding its command, its line holding it, both or neither.
EntryPlace PlaceNow(const RegistryRow& row, const PlannedRow& planned, const DisabledStore& store)
{
    const locations::ValueRead live = locations::ReadRegistryValue(*row.location, row.name);
    const bool inRegistry = live.Ok() && (live.value.data == row.command || live.value.data == planned.stored);
    const auto line = store.Find(planned.section, row.name);
    const bool inStore = line && *line == planned.stored;
    if (inRegistry) {
        return inStore ? EntryPlace::Both : EntryPlace::Registry;
    }
    return inStore ? EntryPlace::Store : EntryPlace::Neither;
}

// Fails every row that planning let through with the same problem.
void FailPlanned(const MovePlan& plan, Outcomes& outcomes, const MoveFailure& failure)
{
    for (const PlannedRow& planned : plan.planned) {
        outcomes.Fail(planned.row, failure);
    }
}

EntryPlace WhereNothingMoved(MoveDirection direction)
{
    return direction == MoveDirection::Disable ? EntryPlace::Registry : EntryPlace::Store;
}

// ---- Disable ----

// The live value still shows the row's command, and the store could bring it back.
std::optional<MoveFailure> CheckLiveForDisable(const RegistryRow& row, const DisabledStore& store)
{
    const locations::ValueRead live = locations::ReadRegistryValue(*row.location, row.name);
    if (live.error == ERROR_FILE_NOT_FOUND) {
        // Disabled by another window meanwhile, or removed.
        const auto line = store.Find(locations::StoreSection(*row.location), row.name);
        const bool stored = line && *line == row.command;
        return Problem(MoveProblem::ValueGone, stored ? EntryPlace::Store : EntryPlace::Neither);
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
    return std::nullopt;
}

std::optional<MoveFailure> PlanDisableRow(const RegistryRow& row, const DisabledStore& store, const AskReplace& ask,
                                          PlannedRow& planned)
{
    if (auto failure = CheckLiveForDisable(row, store)) {
        return failure;
    }
    planned.section = locations::StoreSection(*row.location);
    planned.stored = row.command;
    if (const auto existing = store.Find(planned.section, row.name); existing && *existing != planned.stored) {
        if (!ask({ReplaceQuestion::Holder::StoreLine, row.name, *existing, planned.stored})) {
            return Problem(MoveProblem::KeptExisting, EntryPlace::Registry);
        }
        planned.agreedLine = *existing;
    }
    return std::nullopt;
}

// Under the lock, on the store as it is now: the value as planned, and the line of that name
// missing, already this row's, or the one the user agreed to replace.
std::optional<MoveFailure> RecheckDisable(const RegistryRow& row, const PlannedRow& planned, const DisabledStore& store)
{
    if (auto failure = CheckLiveForDisable(row, store)) {
        return failure;
    }
    const auto line = store.Find(planned.section, row.name);
    if (line && *line != planned.stored && line != planned.agreedLine) {
        return Problem(MoveProblem::LineChanged, EntryPlace::Registry);
    }
    return std::nullopt;
}

// Each planned row's switch, on the disk before its line and long before its value goes: a cut
// at any later step leaves the switch as it was or recorded.
bool RecordSwitchesOfPlanned(const MovePlan& plan, Outcomes& outcomes)
{
    std::vector<RegistryRow> rows;
    for (const PlannedRow& planned : plan.planned) {
        rows.push_back(plan.rows[planned.row]);
    }
    const DWORD error = RecordSwitches(plan.storePath, rows);
    if (error != 0) {
        FailPlanned(plan, outcomes, StoreProblem(MoveProblem::Store, error, EntryPlace::Registry));
    }
    return error == 0;
}

MoveResult CarryOutDisable(const MovePlan& plan, Outcomes& outcomes)
{
    if (!RecordSwitchesOfPlanned(plan, outcomes)) {
        return outcomes.Result();
    }
    std::vector<const PlannedRow*> staged;
    std::vector<std::pair<size_t, MoveFailure>> refused;
    const auto stage = [&](DisabledStore& store) {
        staged.clear();
        refused.clear();
        for (const PlannedRow& planned : plan.planned) {
            const RegistryRow& row = plan.rows[planned.row];
            if (auto failure = RecheckDisable(row, planned, store)) {
                refused.emplace_back(planned.row, std::move(*failure));
                continue;
            }
            staged.push_back(&planned);
            (void)store.Set(planned.section, row.name, row.command);  // storable: checked above
        }
    };
    const StoreWrite written = WriteFresh(plan.storePath, stage, plan.loaded.get());
    for (auto& [row, failure] : refused) {
        outcomes.Fail(row, std::move(failure));
    }
    if (!written.loaded) {
        FailPlanned(plan, outcomes, StoreProblem(MoveProblem::StoreUnreadable, written.error, EntryPlace::Registry));
        return outcomes.Result();
    }
    if (!written.Ok()) {
        for (const PlannedRow* planned : staged) {
            outcomes.Fail(planned->row, StoreProblem(MoveProblem::Store, written.error, EntryPlace::Registry));
        }
        return outcomes.Result();
    }

    // Every line is safely on disk: now the values go.
    std::vector<const PlannedRow*> putBack;
    std::vector<MoveFailure> putBackWhy;
    for (const PlannedRow* planned : staged) {
        const RegistryRow& row = plan.rows[planned->row];
        const RegistryResult deleted = locations::DeleteRegistryValue(row);
        // A value gone meanwhile lives on in its line, which therefore stays.
        if (deleted.Ok() || deleted.outcome == RegistryOutcome::NotFound ||
            deleted.outcome == RegistryOutcome::KeyNotFound) {
            continue;
        }
        putBack.push_back(planned);
        putBackWhy.push_back(RegistryProblem(deleted, EntryPlace::Registry));
    }
    if (putBack.empty()) {
        return outcomes.Result();
    }
    // Each line as it was before our write, exactly: the line replaced, or none.
    const StoreWrite restored = WriteFresh(plan.storePath, [&](DisabledStore& store) {
        for (const PlannedRow* planned : putBack) {
            const std::wstring& name = plan.rows[planned->row].name;
            if (store.Find(planned->section, name) == planned->stored) {  // still ours to take back
                store.RestoreEntry(planned->section, name, *written.store);
            }
        }
    });
    for (size_t i = 0; i < putBack.size(); ++i) {
        if (!restored.Ok()) {
            putBackWhy[i].place = EntryPlace::Both;
            putBackWhy[i].undoFailed = true;
            putBackWhy[i].storeError = restored.error;
        }
        outcomes.Fail(putBack[i]->row, std::move(putBackWhy[i]));
    }
    return outcomes.Result();
}

// ---- Enable ----

std::optional<MoveFailure> PlanEnableRow(const RegistryRow& row, const DisabledStore& store, const AskReplace& ask,
                                         PlannedRow& planned)
{
    planned.section = locations::StoreSection(*row.location);
    planned.stored = row.command;
    // A line gone meanwhile still lets the value be written back; a line that now holds
    // another command is another entry, not this row's.
    if (const auto line = store.Find(planned.section, row.name); line && *line != planned.stored) {
        return Problem(MoveProblem::LineChanged, EntryPlace::Store);
    }
    const locations::ValueRead live = locations::ReadRegistryValue(*row.location, row.name);
    if (live.Ok()) {
        // Shown cut at its zero, and put back cut if a later step failed.
        if (live.textAfterZero) {
            return Problem(MoveProblem::ValueHidesText, EntryPlace::Store);
        }
        planned.agreedValue = live.value;
    } else if (live.error != ERROR_FILE_NOT_FOUND) {
        return RegistryProblem(locations::RegistryResultOf(live.error), EntryPlace::Store);
    }
    if (planned.agreedValue && planned.agreedValue->data != planned.stored) {
        if (!ask({ReplaceQuestion::Holder::RegistryValue, row.name, planned.agreedValue->data, planned.stored})) {
            return Problem(MoveProblem::KeptExisting, EntryPlace::Store);
        }
    }
    return std::nullopt;
}

// Writes only over what was seen when the row was planned: no value, or the value asked about.
RegistryResult WriteBack(const RegistryRow& row, const PlannedRow& planned)
{
    const DWORD type = RegistryTypeForStoredCommand(planned.stored);
    if (!planned.agreedValue) {
        return locations::WriteNewRegistryValueMakingKey(*row.location, row.name, planned.stored, type);
    }
    return locations::ReplaceRegistryValue(*row.location, row.name, planned.agreedValue->data,
                                           planned.stored, type);
}

// Takes the written value back out, or puts the value it replaced back, while it still holds
// what was written. Fills in where the entry is then.
void UndoWriteBack(const RegistryRow& row, const PlannedRow& planned, MoveFailure& failure)
{
    RegistryResult undone;
    if (!planned.agreedValue) {
        undone = locations::DeleteRegistryValue({row.location, row.name, planned.stored});
    } else {
        undone = locations::ReplaceRegistryValue(*row.location, row.name, planned.stored,
                                                 planned.agreedValue->data, planned.agreedValue->type);
    }
    // Gone or changed meanwhile: what the registry holds now is not this entry any more.
    const bool left = undone.Ok() || undone.outcome == RegistryOutcome::NotFound ||
                      undone.outcome == RegistryOutcome::KeyNotFound || undone.outcome == RegistryOutcome::Changed;
    failure.place = left ? EntryPlace::Store : EntryPlace::Both;
    failure.undoFailed = !left;
}

// Flushes each key written into once. A key that cannot be flushed has its values taken back:
// the store's line stays their only sure copy. Returns the rows whose values are on the disk.
std::vector<const PlannedRow*> FlushWritten(const MovePlan& plan, const std::vector<const PlannedRow*>& written,
                                            Outcomes& outcomes)
{
    std::vector<std::pair<const locations::RegistryLocation*, RegistryResult>> flushes;
    std::vector<const PlannedRow*> safe;
    for (const PlannedRow* planned : written) {
        const RegistryRow& row = plan.rows[planned->row];
        auto flush = std::find_if(flushes.begin(), flushes.end(),
                                  [&row](const auto& done) { return done.first == row.location; });
        if (flush == flushes.end()) {
            flush = flushes.insert(flushes.end(), {row.location, locations::FlushRegistryKey(*row.location)});
        }
        if (flush->second.Ok()) {
            safe.push_back(planned);
            continue;
        }
        MoveFailure failure = RegistryProblem(flush->second, EntryPlace::Store);
        UndoWriteBack(row, *planned, failure);
        outcomes.Fail(planned->row, std::move(failure));
    }
    return safe;
}

MoveResult CarryOutEnable(const MovePlan& plan, Outcomes& outcomes)
{
    DWORD error = 0;
    std::optional<DisabledStore> store = plan.loaded ? plan.loaded->AgainIfUnchanged(error) : std::nullopt;
    if (!store && error == 0) {
        store = DisabledStore::Load(plan.storePath, error);
    }
    if (!store) {
        FailPlanned(plan, outcomes, StoreProblem(MoveProblem::StoreUnreadable, error, EntryPlace::Store));
        return outcomes.Result();
    }
    std::vector<const PlannedRow*> written;
    std::vector<const PlannedRow*> writtenWithLine;  // the others' values are their entries' only copy
    for (const PlannedRow& planned : plan.planned) {
        const RegistryRow& row = plan.rows[planned.row];
        const auto line = store->Find(planned.section, row.name);
        if (line && *line != planned.stored) {
            outcomes.Fail(planned.row, Problem(MoveProblem::LineChanged, EntryPlace::Store));
            continue;
        }
        const RegistryResult result = WriteBack(row, planned);
        if (result.keyCreated) {
            outcomes.KeyMade(std::wstring(row.location->rootText) + L"\\" + row.location->keyPath);
        }
        if (!result.Ok()) {
            outcomes.Fail(planned.row, RegistryProblem(result, PlaceNow(row, planned, *store)));
            continue;
        }
        written.push_back(&planned);
    }
    // The values are on the disk before any line goes: the registry is written lazily, the
    // store's swap is not.
    written = FlushWritten(plan, written, outcomes);
    for (const PlannedRow* planned : written) {
        if (store->Find(planned->section, plan.rows[planned->row].name)) {
            writtenWithLine.push_back(planned);
        }
    }

    // A line removed meanwhile leaves the written value the entry's only copy: it is never
    // taken back. A line changed meanwhile is somebody's new entry: ours goes back to it.
    std::vector<const PlannedRow*> lineRemoved;
    std::vector<const PlannedRow*> lineChanged;
    const auto removeLines = [&](DisabledStore& fresh) {
        lineRemoved.clear();
        lineChanged.clear();
        for (const PlannedRow* planned : written) {
            const std::wstring& name = plan.rows[planned->row].name;
            switch (fresh.RemoveIfHolds(planned->section, name, planned->stored)) {
            case RemoveOutcome::Removed:
                lineRemoved.push_back(planned);
                break;
            case RemoveOutcome::HoldsOtherCommand:
                lineChanged.push_back(planned);
                break;
            case RemoveOutcome::Missing:
                break;
            }
        }
    };
    const StoreWrite removed = WriteFresh(plan.storePath, removeLines, &*store);
    if (!removed.Ok()) {
        const MoveProblem problem = removed.loaded ? MoveProblem::Store : MoveProblem::StoreUnreadable;
        for (const PlannedRow* planned : removed.loaded ? lineRemoved : writtenWithLine) {
            MoveFailure failure = StoreProblem(problem, removed.error, EntryPlace::Store);
            UndoWriteBack(plan.rows[planned->row], *planned, failure);
            outcomes.Fail(planned->row, std::move(failure));
        }
        return outcomes.Result();
    }
    for (const PlannedRow* planned : lineChanged) {
        MoveFailure failure = Problem(MoveProblem::LineChanged, EntryPlace::Store);
        UndoWriteBack(plan.rows[planned->row], *planned, failure);
        outcomes.Fail(planned->row, std::move(failure));
    }
    return outcomes.Result();
}

template <class PlanRow>
MovePlan Plan(MoveDirection direction, std::vector<RegistryRow> rows, const std::wstring& storePath,
              const AskReplace& ask, PlanRow planRow)
{
    MovePlan plan;
    plan.direction = direction;
    plan.storePath = storePath;
    plan.rows = std::move(rows);
    plan.refused.resize(plan.rows.size());
    DWORD error = 0;
    std::optional<DisabledStore> store = DisabledStore::Load(storePath, error);
    for (size_t i = 0; i < plan.rows.size(); ++i) {
        PlannedRow planned;
        planned.row = i;
        // A store that is there but cannot be read must not be written over: every row stays put.
        if (!store) {
            plan.refused[i] = StoreProblem(MoveProblem::StoreUnreadable, error, WhereNothingMoved(direction));
        } else if (auto failure = planRow(plan.rows[i], *store, ask, planned)) {
            plan.refused[i] = std::move(*failure);
        } else {
            plan.planned.push_back(std::move(planned));
        }
        if (plan.refused[i]) {
            plan.refused[i]->name = plan.rows[i].name;
        }
    }
    if (store) {
        plan.loaded = std::make_shared<const DisabledStore>(std::move(*store));
    }
    return plan;
}

} // namespace

MovePlan PlanDisable(std::vector<RegistryRow> rows, const std::wstring& storePath, const AskReplace& ask)
{
    return Plan(MoveDirection::Disable, std::move(rows), storePath, ask, PlanDisableRow);
}

MovePlan PlanEnable(std::vector<RegistryRow> rows, const std::wstring& storePath, const AskReplace& ask)
{
    return Plan(MoveDirection::Enable, std::move(rows), storePath, ask, PlanEnableRow);
}

MoveResult CarryOut(const MovePlan& plan, DWORD lockWaitMs)
{
    Outcomes outcomes(plan);
    if (plan.planned.empty()) {
        return outcomes.Result();
    }
    const StoreLock lock = StoreLock::Acquire(plan.storePath, lockWaitMs);
    if (!lock.Held()) {
        const bool busy = lock.GetState() == StoreLock::State::Busy;
        FailPlanned(plan, outcomes,
                    StoreProblem(busy ? MoveProblem::StoreBusy : MoveProblem::StoreLock, lock.Error(),
                                 WhereNothingMoved(plan.direction)));
        return outcomes.Result();
    }
    // The lock is held to the end of this function: Windows' switch of each moved entry follows
    // while the entry is where it now belongs and no other writer can move it back.
    if (plan.direction == MoveDirection::Disable) {
        MoveResult result = CarryOutDisable(plan, outcomes);
        result.switchLines = FollowSwitchesOfMovedRows(plan.rows, result.movedRows, plan.direction, nullptr);
        return result;
    }
    // Read before anything moves; a record that cannot be read leaves Enable turning switches on.
    DWORD recordError = 0;
    const std::optional<SwitchRecords> records = SwitchRecords::Load(plan.storePath, recordError);
    MoveResult result = CarryOutEnable(plan, outcomes);
    result.switchLines =
        FollowSwitchesOfMovedRows(plan.rows, result.movedRows, plan.direction, records ? &*records : nullptr);
    // Dropped only once every switch is back: until then a cut leaves each one recorded.
    std::vector<RegistryRow> enabled;
    for (const size_t row : result.movedRows) {
        enabled.push_back(plan.rows[row]);
    }
    if (!enabled.empty() && ForgetRecords(plan.storePath, enabled) != 0) {
        // Harmless: a record is kept for its entry's command only, and the next Disable rewrites it.
        ::OutputDebugStringW(L"Nolt Startup Manager: the switch records of enabled entries stay in the file\n");
    }
    return result;
}

MoveResult DisableEntries(std::vector<RegistryRow> rows, const std::wstring& storePath, const AskReplace& ask)
{
    return CarryOut(PlanDisable(std::move(rows), storePath, ask));
}

MoveResult EnableEntries(std::vector<RegistryRow> rows, const std::wstring& storePath, const AskReplace& ask)
{
    return CarryOut(PlanEnable(std::move(rows), storePath, ask));
}

} // namespace disabled
