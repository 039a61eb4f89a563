// A strict RFC 4180 reader, so a test reads CSV back the way a careful program would: any
// deviation (a quote inside an unquoted field, text after a closing quote, a record not ended by
// CR LF, a bare CR or LF outside quotes, records of different lengths) is an error, not a guess.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

using CsvRecord = std::vector<std::string>;

struct CsvRead {
    std::vector<CsvRecord> records;  // the fields as UTF-8 bytes, quotes undone
    std::optional<std::string> error; // where and why the text is not RFC 4180
};

[[nodiscard]] CsvRead ReadCsv(std::string_view text);

// Each record after the heading line as heading to field; a text that is not RFC 4180 fails the test.
using CsvRecordByHeading = std::map<std::string, std::string>;
[[nodiscard]] std::vector<CsvRecordByHeading> ReadCsvByHeading(std::string_view text);

} // namespace testing_support
