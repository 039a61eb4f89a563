// JSON through the library, so any text (quotes, control characters, characters beyond the
// BMP) is escaped by a maintained writer; lone surrogates are gone before it sees a cell (win::ToUtf8).
#include "report/JsonReport.h"

#include "report/Rows.h"
#include "win/Text.h"

#include <nlohmann/json.hpp>

namespace report {

namespace {

nlohmann::ordered_json RecordObject(const entries::Row& row)
{
    const std::vector<std::wstring>& columns = ReportHeadings();
    const std::vector<std::wstring> cells = ReportCells(row);
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (size_t position = 0; position < columns.size(); ++position) {
        object[win::ToUtf8(columns[position])] = win::ToUtf8(cells[position]);
    }
    return object;
}

} // namespace

std::string FormatJson(const entries::Rows& rows)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const entries::Row& row : rows) {
        array.push_back(RecordObject(row));
    }
    return array.dump(2) + "\n";
}

std::string FormatNdjson(const entries::Rows& rows)
{
    // dump() without an indent writes no line break: a line break inside a cell is escaped.
    std::string lines;
    for (const entries::Row& row : rows) {
        lines += RecordObject(row).dump();
        lines += '\n';
    }
    return lines;
}

} // namespace report
