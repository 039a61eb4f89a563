// JSON through the library, so any text (quotes, control characters, characters beyond the
// BMP) is escaped by a maintained writer; lone surrogates are gone before it sees a cell
// (win::ToUtf8). Each object is made and written on its own: a listing of any size never
// stands in memory as one tree.
#include "report/JsonReport.h"

#include "report/ReportWriter.h"
#include "report/Rows.h"
#include "win/Text.h"

#include <nlohmann/json.hpp>

namespace report {

namespace {

const std::vector<std::string>& Keys()
{
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> all;
        for (const std::wstring& heading : ReportHeadings()) {
            all.push_back(win::ToUtf8(heading));
        }
        return all;
    }();
    return keys;
}

// The keys are distinct and in order already: they are put in place, not looked up one by one.
nlohmann::ordered_json RecordObject(const entries::Row& row)
{
    const std::vector<std::string>& keys = Keys();
    const std::vector<std::wstring> cells = ReportCells(row);
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    auto& members = object.get_ref<nlohmann::ordered_json::object_t&>();
    members.reserve(keys.size());
    for (size_t position = 0; position < keys.size(); ++position) {
        members.emplace_back(keys[position], win::ToUtf8(cells[position]));
    }
    return object;
}

} // namespace

void AppendJsonObject(std::string& json, const entries::Row& row, JsonLayout layout)
{
    if (layout == JsonLayout::OneLine) {
        // dump() without an indent writes no line break: a line break inside a cell is escaped.
        json += RecordObject(row).dump();
        return;
    }
    // As dump(2) lays out an element of an array: every line of the object indented by two
    // more. A line break only ever stands between the writer's own lines, never in a string.
    const std::string object = RecordObject(row).dump(2);
    json += "  ";
    for (const char c : object) {
        json += c;
        if (c == '\n') {
            json += "  ";
        }
    }
}

std::string FormatJson(const entries::Rows& rows)
{
    return WholeReport(Format::Json, Destination::Pipe, rows);
}

std::string FormatNdjson(const entries::Rows& rows)
{
    return WholeReport(Format::Ndjson, Destination::Pipe, rows);
}

} // namespace report
