// Add New and Edit Entry: the commands that open the Add/Edit dialog.
#include "ui/AddEditDlg.h"
#include "ui/AdminRestart.h"
#include "ui/RowKinds.h"
#include "ui/StartupDlg.h"

#include "locations/Catalogue.h"
#include "locations/RegistryReader.h"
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
    const locations::ValueRead read = locations::ReadRegistryValue(row.Registry(), row.name);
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
INT_PTR OpenForEdit(HWND owner, const entries::EntryRow& row)
{
    CAddNewStartupEntry dialog(owner);
    dialog.m_strName = row.name;
    dialog.m_strCommand = row.command;
    dialog.m_strRoot = row.Registry().rootText;
    dialog.m_strKey = row.Registry().typeText;
    dialog.m_strView = row.Registry().viewLabel;
    dialog.m_strTitle = kEditEntryTitle;
    return dialog.DoModal();
}

// Whether the entry may have changed: only then is the view read again.
bool EditSelectedEntry(CStartupDlg& main)
{
    entries::Rows selected = main.SelectedRows(main.m_listEntries);
    if (selected.empty()) {
        main.Tell(kNothingToEdit);
        return false;
    }
    if (selected.size() > 1) {
        main.Tell(kOnlyOneToEdit);
        return false;
    }
    const RowsByKind rows = SplitRowsByKind(std::move(selected), RowKind::EnabledEntry);
    if (rows.wanted.empty()) {
        main.Tell(WithLeftAlone(kNothingToEdit, rows.others, RowKind::EnabledEntry));
        return false;
    }
    const auto& row = std::get<entries::EntryRow>(rows.wanted.front());
    if (const auto why = WhyNotEditable(row)) {
        main.Tell(win::Quoted(row.name) + L" cannot be edited here: " + *why);
        return false;
    }
    const INT_PTR result = OpenForEdit(main.Hwnd(), row);
    if (result == kEndedForRestart) {
        main.OnRestartAsAdministrator();
    }
    return result == IDOK;
}

} // namespace

void CStartupDlg::OnAddNewEntry()
{
    CAddNewStartupEntry dialog(Hwnd());
    const INT_PTR result = dialog.DoModal();
    if (result == kEndedForRestart) {
        OnRestartAsAdministrator();
    } else if (result == IDOK) {
        RefreshEnabledView();
    }
}

void CStartupDlg::OnEditEntry()
{
    if (m_listEntries.IsVisible() && EditSelectedEntry(*this)) {
        RefreshEnabledView();
    }
}
