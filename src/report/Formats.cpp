// Choosing a form of report by its name, and its bytes for a pipe or a file.
#include "report/Formats.h"

#include "report/ReportWriter.h"
#include "win/Text.h"

namespace report {

namespace {

struct FormatName {
    Format format;
    const wchar_t* name;
};

constexpr FormatName kFormatNames[] = {
    {Format::Text, L"text"},
    {Format::Csv, L"csv"},
    {Format::Json, L"json"},
    {Format::Ndjson, L"ndjson"},
};

struct FormatExtension {
    Format format;
    std::wstring_view extension;
};

// No entry for NDJSON: a path ending in ".ndjson" yields nothing here, though FormatByName knows
// the form.
constexpr FormatExtension kFormatExtensions[] = {
    {Format::Text, L".txt"},
    {Format::Csv, L".csv"},
    {Format::Json, L".json"},
};

} // namespace

std::optional<Format> FormatByName(std::wstring_view name)
{
    for (const FormatName& entry : kFormatNames) {
        if (win::EqualsNoCase(name, entry.name)) {
            return entry.format;
        }
    }
    return std::nullopt;
}

std::optional<Format> FormatByExtension(std::wstring_view path)
{
    for (const FormatExtension& entry : kFormatExtensions) {
        // The length is tested first because the subtraction is unsigned: for a path shorter than
        // the extension it would wrap, and substr would throw. For "a.csv", 5 - 4 = 1, and the
        // tail from 1 is ".csv".
        if (path.size() >= entry.extension.size() &&
            win::EqualsNoCase(path.substr(path.size() - entry.extension.size()), entry.extension)) {
            return entry.format;
        }
    }
    return std::nullopt;
}

std::string FormatReport(Format format, const entries::Rows& rows)
{
    return WholeReport(format, Destination::Pipe, rows);
}

std::string ReportFileBytes(Format format, const entries::Rows& rows)
{
    // The destination changes the bytes of CSV alone, where the writer puts the mark before the
    // headings; the rows are formatted alike for both.
    return WholeReport(format, Destination::File, rows);
}

} // namespace report
