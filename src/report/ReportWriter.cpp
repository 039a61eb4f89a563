// The report's pieces in order: what opens it (the byte-order mark, CSV's headings, JSON's
// bracket), the rows, what closes it.
#include "report/ReportWriter.h"

#include "report/CsvReport.h"
#include "report/JsonReport.h"
#include "report/TextReport.h"
#include "win/Text.h"

namespace report {

namespace {

// Large enough that the writes cost little beside the formatting (under Wine each is a call to
// its server: 64 KB pieces took a third of JSON's formatting time), small enough to stay in the
// processor's second-level cache.
constexpr size_t kChunkBytes = 256 * 1024;

constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

} // namespace

ReportWriter::ReportWriter(Format format, Destination destination, ByteSink sink)
    : m_format(format), m_sink(std::move(sink)), m_json(format == Format::Ndjson ? JsonLayout::OneLine : JsonLayout::InArray)
{
    m_buffer.reserve(kChunkBytes + kChunkBytes / 4);
    if (m_format == Format::Csv) {
        // Spreadsheet programs know the encoding by the mark; a pipe's reader needs none.
        if (destination == Destination::File) {
            m_buffer += kUtf8ByteOrderMark;
        }
        m_buffer += CsvHeadingRecord();
    }
}

void ReportWriter::Add(const entries::Row& row)
{
    if (m_error != 0) {
        return;
    }
    switch (m_format) {
    case Format::Csv:
        m_csv.Append(m_buffer, row);
        break;
    case Format::Json:
        m_buffer += m_rows == 0 ? "[\n" : ",\n";
        m_json.Append(m_buffer, row);
        break;
    case Format::Ndjson:
        m_json.Append(m_buffer, row);
        m_buffer += '\n';
        break;
    default:
        m_buffer += win::ToUtf8(FormatTextBlock(row, WithLocation::Yes));
        break;
    }
    ++m_rows;
    SendWhenFull();
}

DWORD ReportWriter::Finish()
{
    if (m_format == Format::Json) {
        m_buffer += m_rows == 0 ? "[]\n" : "\n]\n";
    }
    Send();
    return m_error;
}

void ReportWriter::SendWhenFull()
{
    if (m_buffer.size() >= kChunkBytes) {
        Send();
    }
}

void ReportWriter::Send()
{
    if (m_error == 0 && !m_buffer.empty()) {
        m_error = m_sink(m_buffer);
    }
    m_buffer.clear();
}

std::string WholeReport(Format format, Destination destination, const entries::Rows& rows)
{
    std::string whole;
    ReportWriter writer(format, destination, [&whole](std::string_view bytes) -> DWORD {
        whole += bytes;
        return 0;
    });
    for (const entries::Row& row : rows) {
        writer.Add(row);
    }
    (void)writer.Finish();  // a string takes everything
    return whole;
}

} // namespace report
