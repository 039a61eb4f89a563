// The forms of a report, by name, and the bytes each is written as.
#pragma once

#include "entries/Rows.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace report {

enum class Format { Text, Csv, Json, Ndjson };

// "text", "csv", "json", "ndjson", without regard to case; nothing for any other name.
[[nodiscard]] std::optional<Format> FormatByName(std::wstring_view name);

// The form a file name's extension (.txt, .csv, .json, without regard to case) names; nothing
// for any other name.
[[nodiscard]] std::optional<Format> FormatByExtension(std::wstring_view path);

// The report as UTF-8 without a byte-order mark, as a pipe is given it; the text form names
// each row's location in its block.
[[nodiscard]] std::string FormatReport(Format format, const entries::Rows& rows);

// The report as a file holds it: CSV begins with the UTF-8 byte-order mark, by which
// spreadsheet programs know the encoding; the others are as FormatReport gives them.
[[nodiscard]] std::string ReportFileBytes(Format format, const entries::Rows& rows);

} // namespace report
