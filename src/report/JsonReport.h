// Rows as JSON: objects, one per row, keyed by ReportColumns(); in one array, or one per line.
#pragma once

#include "entries/Rows.h"
#include "report/RecordCells.h"

#include <string>
#include <string_view>
#include <vector>

namespace report {

// UTF-8 without a byte-order mark; the keys in column order; every cell a string.
[[nodiscard]] std::string FormatJson(const entries::Rows& rows);

// The same objects as NDJSON, for log pipelines: each on one line of its own, ended by LF.
[[nodiscard]] std::string FormatNdjson(const entries::Rows& rows);

// How one object is laid out: as an element of FormatJson's array (indented by two, one key a
// line, without the comma between elements), or on one line without its line end (NDJSON).
enum class JsonLayout { InArray, OneLine };

// The objects of rows one after another: what FormatJson, FormatNdjson and a report written as
// it goes (ReportWriter) write for each row; the array's brackets and commas are the caller's.
class JsonObjects {
public:
    explicit JsonObjects(JsonLayout layout);
    // The row's object appended to `json`; the row must be complete (entries::Complete).
    void Append(std::string& json, const entries::Row& row);

private:
    JsonLayout m_layout;
    RecordCells m_cells;
};

// `text` as a JSON string, quoted, with the bytes the library's writer makes of its UTF-8 (lone
// surrogates as U+FFFD, as win::ToUtf8 makes them): its short escapes, \u00XX for the other
// control characters, every other character as it is.
void AppendJsonString(std::string& json, std::wstring_view text);

} // namespace report
