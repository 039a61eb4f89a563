// Export: the selected rows written to a file the user names, as text (appended, as labelled
// blocks), CSV or JSON (the file replaced, after asking when it exists).
#include "ui/ExportCommand.h"

#include "disabled/OwnFiles.h"
#include "report/Formats.h"
#include "report/TextReport.h"
#include "win/FileAppend.h"
#include "win/Files.h"
#include "win/Prompts.h"
#include "win/Text.h"

#include <optional>
#include <iterator>

namespace {

struct ExportType {
    report::Format format;
    win::FileFilter filter;
};

// In the order of the Save As dialog's type box.
const ExportType kExportTypes[] = {
    {report::Format::Text, {L"TEXT Files (*.txt)", L"*.txt"}},
    {report::Format::Csv, {L"CSV Files (*.csv)", L"*.csv"}},
    {report::Format::Json, {L"JSON Files (*.json)", L"*.json"}},
    {report::Format::Text, {L"All Files (*.*)", L"*.*"}},
};

struct ExportTarget {
    std::wstring path;
    report::Format format = report::Format::Text;
};

// A name ending in one of the forms' extensions is of that form, as the console's --out is; any
// other is of the type the box showed.
report::Format FormatOf(const std::wstring& path, size_t filter)
{
    if (const auto format = report::FormatByExtension(path)) {
        return *format;
    }
    return filter < std::size(kExportTypes) ? kExportTypes[filter].format : report::Format::Text;
}

// The Save As dialog, owned by the main dialog. It asks nothing about an existing file: only
// once the type is known is it clear whether the file is appended to or replaced.
win::FileChoice AskExportPath(win::Prompts& prompts, HWND owner)
{
    win::FileDialogOptions options;
    options.askBeforeOverwriting = false;
    options.defaultExtension = L"txt";
    options.proposedName = L"Export.txt";
    for (const ExportType& type : kExportTypes) {
        options.filters.push_back(type.filter);
    }
    return prompts.AskSavePath(owner, options);
}

// Text is appended in one write, as UTF-8 without a byte-order mark, so names in any script
// survive and appending to an earlier export keeps the file valid; CSV and JSON are one
// document each and replace the file in one step.
DWORD WriteExport(const ExportTarget& target, const entries::Rows& rows)
{
    if (target.format == report::Format::Text) {
        return win::AppendToFile(target.path, win::ToUtf8(report::FormatText(rows, report::WithLocation::No)));
    }
    return win::ReplaceWholeFile(target.path, report::ReportFileBytes(target.format, rows));
}

bool MayReplace(const CommandContext& context, const ExportTarget& target)
{
    if (target.format == report::Format::Text || !win::IsExistingFile(target.path)) {
        return true;
    }
    return Tell(context, win::Quoted(target.path) + L" already exists.\nDo you want to replace it?",
                MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

} // namespace

void ExportRows(const entries::Rows& selected, const CommandContext& context)
{
    if (selected.empty()) {
        Tell(context, L"You have selected no entry/entries to export.");
        return;
    }
    const win::FileChoice choice = AskExportPath(context.prompts, context.owner);
    if (choice.failure != S_OK) {
        Tell(context, L"The Save As dialog could not be shown: " + win::SystemErrorTextOf(choice.failure));
        return;
    }
    if (!choice.path) {
        return;
    }
    const ExportTarget target{*choice.path, FormatOf(*choice.path, choice.filter)};
    if (const std::wstring refusal = disabled::OwnFileRefusal(target.path); !refusal.empty()) {
        Tell(context, refusal);
        return;
    }
    if (!MayReplace(context, target)) {
        return;
    }
    const DWORD error = WriteExport(target, selected);
    if (error != 0) {
        Tell(context, L"Selected items could not be exported to the file \"" + target.path + L"\": " +
                          win::SystemErrorText(error));
        return;
    }
    Tell(context, L"Selected items are exported to the file \"" + target.path + L"\" successfully.");
}
