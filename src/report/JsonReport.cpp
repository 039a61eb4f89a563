// JSON through the library, so any text (quotes, control characters, characters beyond the
// BMP) is escaped by a maintained writer; lone surrogates are gone before it sees a cell
// (win::ToUtf8). Each object is made and written on its own: a listing of any size never
// stands in memory as one tree.
#include "report/JsonReport.h"

#include "report/Columns.h"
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
    thread_local std::wstring scratch;
    auto member = object.get_ref<Json::object_t&>().begin();
    for (const ColumnId id : ReportColumns()) {
        auto& value = (member++)->second.get_ref<std::string&>();
        value.clear();
        win::AppendUtf8(value, CellView(row, id, TimeForm::Utc, scratch));
    }
    return object;
}

} // namespace

void AppendJsonObject(std::string& json, const entries::Row& row, JsonLayout layout)
{
    // The library's own writer, made once per thread (it holds a buffer and an indent of its
    // own) over a string whose room is used again; dump() would make a string for every object.
    // Without an indent it writes no line break (one inside a cell is escaped); in the array,
    // every line is indented by two more, as dump(2) lays out an element.
    struct Writer {
        std::string text;
        nlohmann::detail::serializer<Json> serializer{nlohmann::detail::output_adapter<char>(text), ' '};
    };
    thread_local Writer writer;
    writer.text.clear();
    if (layout == JsonLayout::OneLine) {
        writer.serializer.dump(RecordObject(row), false, false, 0);
    } else {
        writer.serializer.dump(RecordObject(row), true, false, 2, 2);
    }
    json += writer.text;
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
