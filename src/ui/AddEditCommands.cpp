// Add New and Edit Entry: the commands that open the Add/Edit dialog.
#include "ui/AddEditCommands.h"

#include "locations/AddLocation.h"
#include "locations/Catalogue.h"
#include "locations/RegistryReader.h"
#include "ui/AddEditDlg.h"
#include "ui/RowKinds.h"
#include "win/Text.h"

#include <optional>
#include <string>

namespace {

constexpr wchar_t kNothingToEdit[] = L"You have selected no entry/entries to edit.";
constexpr wchar_t kOnlyOneToEdit[] = L"Please select only one entry at a time to edit.";

// Why the dialog could not edit the row's value without losing part of it: it shows and writes
// back text up to the first zero character. A value that cannot be read is left to the
// dialog's own write, which says why.
std::optional<std::wstring> WhyNotEditable(const entries::EntryRow& row)
{
    const locations::ValueRead read = locations::ReadRegistryValue(row.Registry(), row.name.Copy());
    if (!read.Ok()) {
        return std::nullopt;
    }
    if (!locations::IsStringType(read.value.type)) {
        return L"its registry value is not text (REG_SZ or REG_EXPAND_SZ).";
    }
    if (read.textAfterZero) {
        return L"its registry value holds text after a zero character, which the list does not show and an edit "
               L"would lose.";
    }
    return std::nullopt;
}

// The row's cells go to the dialog exactly as shown: a name with blanks or a command with a
// comma opens whole.
AddEditFields EditFieldsOf(const entries::EntryRow& row)
{
    return {AddEditMode::Edit, &row.Registry(), row.name.Copy(), row.command.Copy()};
}

// What the dialog's end asks of the main dialog: the restart, or the view read again after
// a write.
void FollowUp(const std::optional<AddEditChoice>& choice, const CommandContext& context)
{
    if (!choice) {
        return; // cancelled: nothing changed
    }
    if (choice->restartChosen) {
        if (context.restartAsAdministrator) {
            context.restartAsAdministrator();
        }
    } else if (choice->written && context.refresh) {
        context.refresh();
    }
}

} // namespace

void AddNewEntry(const locations::Node* selected, const CommandContext& context)
{
    const AddEditFields fields{AddEditMode::Add, &locations::AddLocationFor(selected), {}, {}};
    FollowUp(ShowAddEditDialog(context.owner, fields), context);
}

void EditEntry(entries::Rows selected, const CommandContext& context)
{
    if (selected.empty()) {
        Tell(context, kNothingToEdit);
        return;
    }
    if (selected.size() > 1) {
        Tell(context, kOnlyOneToEdit);
        return;
    }
    const RowsByKind rows = SplitRowsByKind(std::move(selected), RowKind::EnabledEntry, Change::Edit);
    if (rows.wanted.empty()) {
        Tell(context, WithLeftAlone(kNothingToEdit, rows.others, RowKind::EnabledEntry, Change::Edit));
        return;
    }
    const auto& row = std::get<entries::EntryRow>(rows.wanted.front());
    if (const auto why = WhyNotEditable(row)) {
        Tell(context, win::Quoted(row.name) + L" cannot be edited here: " + *why);
        return;
    }
    FollowUp(ShowAddEditDialog(context.owner, EditFieldsOf(row)), context);
}
