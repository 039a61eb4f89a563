// What a writer of records keeps from one row to the next: the room of the cells that are made,
// and the bytes of the cells that rows share (the location's, the machine's, the user's), each
// encoded once while it stays the same.
#pragma once

#include "entries/Rows.h"
#include "report/Columns.h"

#include <string>
#include <string_view>
#include <vector>

namespace report {

class RecordCells {
public:
    // How a cell becomes its bytes in the record: CSV's field or JSON's string.
    using Encode = void (*)(std::string& record, std::wstring_view cell);

    explicit RecordCells(Encode encode);
    RecordCells(const RecordCells&) = delete;
    RecordCells& operator=(const RecordCells&) = delete;

    // The row's cell under ReportColumns()[position] appended as `encode` writes it, its moments
    // in UTC. The row must be complete (entries::Complete).
    void Append(std::string& record, const entries::Row& row, size_t position);

private:
    struct Shared {
        std::wstring text;
        std::string bytes;
        bool made = false;
    };

    void AppendShared(std::string& record, size_t position, std::wstring_view cell);

    Encode m_encode;
    std::wstring m_scratch;
    std::vector<Shared> m_shared;  // by position
};

} // namespace report
