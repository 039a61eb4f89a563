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

using Json = nlohmann::ordered_json;

// Every record has the same keys in the same order: one object per thread holds them, and
// each row only puts its cells into the strings already there, whose room is used again.
Json& RecordObject(const entries::Row& row)
{
    thread_local Json object = [] {
        Json keyed = Json::object();
        auto& members = keyed.get_ref<Json::object_t&>();
        for (const std::wstring& heading : ReportHeadings()) {
            members.emplace_back(win::ToUtf8(heading), std::string());
        }
        return keyed;
    }();
    const std::vector<std::wstring> cells = ReportCells(row);
    auto& members = object.get_ref<Json::object_t&>();
    for (size_t position = 0; position < cells.size(); ++position) {
        auto& value = (members.begin() + static_cast<std::ptrdiff_t>(position))->second.get_ref<std::string&>();
        value.clear();
        win::AppendUtf8(value, cells[position]);
    }
    return object;
}

} // namespace

void AppendJsonObject(std::string& json, const entries::Row& row, JsonLayout layout)
{
    // The library's own writer, straight into the buffer: dump() would make a string of its
    // own for every object. Without an indent it writes no line break (one inside a cell is
    // escaped); in the array, every line is indented by two more, as dump(2) lays out an element.
    nlohmann::detail::serializer<Json> writer(nlohmann::detail::output_adapter<char>(json), ' ');
    if (layout == JsonLayout::OneLine) {
        writer.dump(RecordObject(row), false, false, 0);
    } else {
        writer.dump(RecordObject(row), true, false, 2, 2);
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
