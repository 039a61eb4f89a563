// Rows as JSON: objects, one per row, keyed by ReportColumns(); in one array, or one per line.
#pragma once

#include "entries/Rows.h"

#include <string>
#include <vector>

namespace report {

// UTF-8 without a byte-order mark; the keys in column order; every cell a string.
[[nodiscard]] std::string FormatJson(const entries::Rows& rows);

// The same objects as NDJSON, for log pipelines: each on one line of its own, ended by LF.
[[nodiscard]] std::string FormatNdjson(const entries::Rows& rows);

} // namespace report
