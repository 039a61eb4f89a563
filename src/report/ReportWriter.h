// A report written as its rows come: each row formatted on its own and the bytes handed on a
// chunk at a time, so that a listing of any size is never held whole, formatted or not.
#pragma once

#include "entries/Rows.h"
#include "report/CsvReport.h"
#include "report/Formats.h"
#include "report/JsonReport.h"

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace report {

// Where the bytes go: returns 0 or the system's error code.
using ByteSink = std::function<DWORD(std::string_view bytes)>;

// A pipe gets the report as FormatReport gives it, a file as ReportFileBytes does.
enum class Destination { Pipe, File };

class ReportWriter {
public:
    ReportWriter(Format format, Destination destination, ByteSink sink);
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    // The row must be complete (entries::Complete). After a failed write nothing more is sent.
    void Add(const entries::Row& row);
    // The end of the report, and whatever is still held, handed on; 0 or the first error.
    [[nodiscard]] DWORD Finish();

private:
    void SendWhenFull();
    void Send();

    Format m_format;
    ByteSink m_sink;
    CsvRecords m_csv;
    JsonObjects m_json;
    std::string m_buffer;
    size_t m_rows = 0;
    DWORD m_error = 0;
};

// The whole report in one string, written by a ReportWriter.
[[nodiscard]] std::string WholeReport(Format format, Destination destination, const entries::Rows& rows);

} // namespace report
