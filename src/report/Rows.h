// The rows of a report: each row's cells as its list shows them, with the location they came
// from, and the one set of columns that rows of both lists are written under.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// Which list a row is a row of, and so which columns its cells are.
enum class RowForm {
    Registry,  // the entries list: registry values and disabled entries
    Folder,    // the Startup-folder list
};

struct Row {
    std::wstring location;           // the tree path of the row's location
    RowForm form = RowForm::Registry;
    std::vector<std::wstring> cells; // in the list's column order; a short row lacks the last ones
    // The "Windows Startup" cell as CSV and JSON write it, its time in ISO 8601 UTC; nothing:
    // as the cells have it.
    std::optional<std::wstring> portableStartup;
};

inline constexpr wchar_t kLocationColumn[] = L"Location";

// The headings of a list's columns, in order.
[[nodiscard]] std::span<const wchar_t* const> ListColumns(RowForm form);

// "Location", then the entries list's columns, then the folder list's columns it does not have.
[[nodiscard]] const std::vector<std::wstring>& ReportColumns();

// A row's cells under ReportColumns(), every cell the row does not have empty, the portable
// "Windows Startup" cell where the row has one, and every lone UTF-16 surrogate written as
// U+FFFD, since UTF-8 cannot carry one.
[[nodiscard]] std::vector<std::wstring> ReportCells(const Row& row);

// `text` with every surrogate that is not half of a pair replaced by U+FFFD.
[[nodiscard]] std::wstring WithoutLoneSurrogates(std::wstring_view text);

} // namespace report
