// JSON laid out by the library: the objects' frame (braces, keys, indents) is its writer's, and
// a cell is escaped as it escapes a string, byte for byte (the tests hold the two side by side).
// Each object is written on its own: a listing of any size never stands in memory as one tree.
#include "report/JsonReport.h"

#include "report/Columns.h"
#include "report/ReportWriter.h"
#include "report/Rows.h"
#include "win/Text.h"

#include <nlohmann/json.hpp>

#include <array>
#include <vector>

namespace report {

namespace {

using Json = nlohmann::ordered_json;
using JsonWriter = nlohmann::detail::serializer<Json>;

// The library's own writer, straight into a string whose room is used again: dump() would make
// a string for every object. Without an indent it writes no line break (one inside a cell is
// escaped); in the array, every line is indented by two more, as dump(2) lays out an element.
void Dump(JsonWriter& writer, const Json& value, JsonLayout layout)
{
    if (layout == JsonLayout::OneLine) {
        writer.dump(value, false, false, 0);
    } else {
        writer.dump(value, true, false, 2, 2);
    }
}

// Every record has the same keys in the same order, so what stands around its cells (braces,
// keys, indents, commas) is the same for every object: written by the library once per
// layout, from an object whose every cell is a marker, and cut at the markers. A row then
// only has its cells escaped by the library.
class ObjectFrame {
public:
    explicit ObjectFrame(JsonLayout layout)
    {
        Json object = Json::object();
        auto& members = object.get_ref<Json::object_t&>();
        for (const std::wstring& heading : ReportHeadings()) {
            members.emplace_back(win::ToUtf8(heading), std::string(1, kMarker));
        }
        std::string text;
        JsonWriter writer(nlohmann::detail::output_adapter<char>(text), ' ');
        Dump(writer, object, layout);
        // No key holds the marker's escape, so each one found is a cell.
        const std::string marker = "\"\\u0001\"";
        for (size_t start = 0;;) {
            const size_t found = text.find(marker, start);
            m_gaps.push_back(text.substr(start, found == std::string::npos ? found : found - start));
            if (found == std::string::npos) {
                break;
            }
            start = found + marker.size();
        }
    }

    // Before the first cell, between two cells, after the last: one more than the cells.
    [[nodiscard]] const std::string& Gap(size_t position) const { return m_gaps[position]; }

private:
    static constexpr char kMarker = '\x01';
    std::vector<std::string> m_gaps;
};

const ObjectFrame& FrameOf(JsonLayout layout)
{
    static const std::array<ObjectFrame, 2> frames{ObjectFrame(JsonLayout::InArray), ObjectFrame(JsonLayout::OneLine)};
    return frames[layout == JsonLayout::InArray ? 0 : 1];
}

// The escape of an ASCII character JSON does not take as it is, as the library writes it; none
// for the others.
std::string_view EscapeOf(wchar_t c)
{
    static const std::array<std::string, 0x20> controls = [] {
        std::array<std::string, 0x20> escapes;
        constexpr char kHex[] = "0123456789abcdef";
        for (size_t code = 0; code < escapes.size(); ++code) {
            escapes[code] = std::string("\\u00") + kHex[code >> 4] + kHex[code & 0xF];
        }
        escapes[L'\b'] = "\\b";
        escapes[L'\t'] = "\\t";
        escapes[L'\n'] = "\\n";
        escapes[L'\f'] = "\\f";
        escapes[L'\r'] = "\\r";
        return escapes;
    }();
    if (c < 0x20) {
        return controls[c];
    }
    return c == L'"' ? "\\\"" : c == L'\\' ? "\\\\" : std::string_view();
}

} // namespace

void AppendJsonString(std::string& json, std::wstring_view text)
{
    if (text.empty()) {
        json += "\"\"";  // most of a record's cells
        return;
    }
    json += '"';
    // Only ASCII characters are escaped, so a run between two of them, surrogate pairs and all,
    // is encoded whole.
    size_t run = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const wchar_t c = text[at];
        if (c >= 0x20 && c != L'"' && c != L'\\') {
            continue;
        }
        win::AppendUtf8(json, text.substr(run, at - run));
        json += EscapeOf(c);
        run = at + 1;
    }
    win::AppendUtf8(json, text.substr(run));
    json += '"';
}

JsonObjects::JsonObjects(JsonLayout layout) : m_layout(layout), m_cells(AppendJsonString) {}

void JsonObjects::Append(std::string& json, const entries::Row& row)
{
    const ObjectFrame& frame = FrameOf(m_layout);
    const size_t columns = ReportColumns().size();
    json += frame.Gap(0);
    for (size_t position = 0; position < columns; ++position) {
        m_cells.Append(json, row, position);
        json += frame.Gap(position + 1);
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
