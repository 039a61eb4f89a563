// Export To Text File: the selected rows appended to a text file as labelled blocks.
#include "ui/ExportText.h"
#include "ui/SelectedRows.h"
#include "ui/StartupDlg.h"

#include "win/FileAppend.h"
#include "win/Prompts.h"
#include "win/Text.h"

#include <optional>

namespace {

// The Save As dialog, owned by the main dialog; an existing file is chosen without a question
// because the export appends to it.
win::FileChoice AskExportPath(HWND owner)
{
    win::FileDialogOptions options;
    options.askBeforeOverwriting = false;
    options.defaultExtension = L"txt";
    options.proposedName = L"Export.txt";
    options.filters = {{L"TEXT Files (*.txt)", L"*.txt"}, {L"All Files (*.*)", L"*.*"}};
    return win::UserPrompts().AskSavePath(owner, options);
}

void ExportSelectedRows(CStartupDlg& dialog)
{
    const win::VirtualListView* list = dialog.ShownList();
    if (list == nullptr) {
        return;
    }
    const ExportForm form = list == &dialog.m_listFiles ? ExportForm::Folder : ExportForm::Registry;
    const std::vector<RowCells> rows = CollectSelectedRows(*list);
    if (rows.empty()) {
        dialog.Tell(L"You have selected no entry/entries to export.");
        return;
    }
    const win::FileChoice choice = AskExportPath(dialog.Hwnd());
    if (choice.failure != S_OK) {
        dialog.Tell(L"The Save As dialog could not be shown: " + win::SystemErrorTextOf(choice.failure));
        return;
    }
    if (!choice.path) {
        return;
    }
    const std::wstring& path = *choice.path;
    // The whole export goes in one write, as UTF-8 without a byte-order mark, so names in any
    // script survive and appending to an earlier export keeps the file valid.
    const DWORD error = win::AppendToFile(path, win::ToUtf8(FormatExport(rows, form)));
    if (error != 0) {
        dialog.Tell(L"Selected items could not be exported to \"" + path + L"\" file: " +
                    win::SystemErrorText(error));
        return;
    }
    dialog.Tell(L"Selected items are exported to \"" + path + L"\" file successfully.");
}

} // namespace

void CStartupDlg::OnExportToTextFile()
{
    ExportSelectedRows(*this);
}
