// JSON through the library, so any text (quotes, control characters, characters beyond the
// BMP) is escaped by a maintained writer; lone surrogates are gone before it sees a cell (win::ToUtf8).
#include "report/JsonReport.h"

#include "report/Rows.h"
#include "win/Text.h"

#include <nlohmann/json.hpp>

namespace report {

std::string FormatJson(const entries::Rows& rows)
{
    const std::vector<std::wstring>& columns = ReportHeadings();
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const entries::Row& row : rows) {
        const std::vector<std::wstring> cells = ReportCells(row);
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        for (size_t position = 0; position < columns.size(); ++position) {
            object[win::ToUtf8(columns[position])] = win::ToUtf8(cells[position]);
        }
        array.push_back(std::move(object));
    }
    return array.dump(2) + "\n";
}

} // namespace report
