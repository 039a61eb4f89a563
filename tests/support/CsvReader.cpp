// The reader as a small state machine over the bytes: CR LF ends a record, and only outside quotes.
#include "support/CsvReader.h"

#include <gtest/gtest.h>

namespace testing_support {

namespace {

// Parses CSV text in one forward pass, with a single position and a single error shared by the
// methods. Read collects records until the text ends or an error is set, ReadRecord joins fields
// at commas up to CR LF, and ReadField undoes the quoting. Each level checks the error after
// calling the one below, so the first fault stops the parse. ReadCsvByHeading then keys the fields
// by the first record.
class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    CsvRead Read()
    {
        CsvRead result;
        while (m_at < m_text.size() && !m_error) {
            CsvRecord record = ReadRecord();
            // The first record sets the field count for the rest. A record that fails is still
            // added, so the caller can see how far the reading came.
            if (!m_error && !result.records.empty() && record.size() != result.records.front().size()) {
                Fail("a record of " + std::to_string(record.size()) + " fields after one of " +
                     std::to_string(result.records.front().size()));
            }
            result.records.push_back(std::move(record));
        }
        result.error = m_error;
        return result;
    }

private:
    CsvRecord ReadRecord()
    {
        CsvRecord record;
        for (;;) {
            record.push_back(ReadField());
            if (m_error) {
                return record;
            }
            // After a comma another field is read even if nothing follows: "a," and CR LF give two
            // fields, the second empty.
            if (Take(",")) {
                continue;
            }
            if (!Take("\r\n")) {
                Fail("a field not followed by a comma or CR LF");
            }
            return record;
        }
    }

    std::string ReadField()
    {
        std::string field;
        if (!Take("\"")) {
            // Stops at a lone CR or LF too; ReadRecord then finds no comma or CR LF there and
            // reports it.
            while (m_at < m_text.size() && m_text[m_at] != ',' && m_text[m_at] != '\r' && m_text[m_at] != '\n') {
                if (m_text[m_at] == '"') {
                    Fail("a quote inside an unquoted field");
                    return field;
                }
                field += m_text[m_at++];
            }
            return field;
        }
        for (;;) {
            if (m_at >= m_text.size()) {
                Fail("a quoted field without its closing quote");
                return field;
            }
            // The doubled quote must be tried before the single one, or an escaped quote would end
            // the field.
            if (Take("\"\"")) {
                field += '"';
            } else if (Take("\"")) {
                return field;
            } else {
                field += m_text[m_at++];
            }
        }
    }

    bool Take(std::string_view token)
    {
        // `substr` cuts the token's length short at the end of the text, so a partial token does
        // not match and the position stays put.
        if (m_text.substr(m_at, token.size()) != token) {
            return false;
        }
        m_at += token.size();
        return true;
    }

    void Fail(const std::string& why) { m_error = why + " at byte " + std::to_string(m_at); }

    std::string_view m_text;
    size_t m_at = 0;
    std::optional<std::string> m_error;
};

} // namespace

CsvRead ReadCsv(std::string_view text)
{
    return Reader(text).Read();
}

std::vector<CsvRecordByHeading> ReadCsvByHeading(std::string_view text)
{
    const CsvRead read = ReadCsv(text);
    EXPECT_FALSE(read.error) << *read.error;
    std::vector<CsvRecordByHeading> records;
    // Starts after the headings; an empty text has no records and gives an empty result. Where a
    // heading occurs twice, the later column's field replaces the earlier one.
    for (size_t row = 1; row < read.records.size(); ++row) {
        CsvRecordByHeading record;
        for (size_t column = 0; column < read.records[0].size(); ++column) {
            record[read.records[0][column]] = read.records[row][column];
        }
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace testing_support
