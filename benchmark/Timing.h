// Repeated measurement: minimum and median of a number of runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Stats {
    double minimum = 0;  // milliseconds
    double median = 0;
};

[[nodiscard]] double NowMs();
// Waits for the process to end, reading its peak working set while it runs (Wine cannot tell an
// ended process's): the last reading before its end stands for it. In bytes.
[[nodiscard]] size_t PeakUntilEnd(void* process);
// Runs `setup` (not timed) and then `measured` (timed) `runs` times.
[[nodiscard]] Stats Measure(int runs, const std::function<void()>& setup, const std::function<void()>& measured);
[[nodiscard]] Stats FromSamples(std::vector<double> samples);

// One row of a table: what, the program's figures, the floor's, and their ratio of medians.
void PrintHeader(const std::wstring& title);
void PrintRow(const std::wstring& what, const Stats& program, const Stats& floor);
void PrintNote(const std::wstring& text);

// What a floor does, kept for the legend under the table; returns the tag its rows end with,
// " [a]" for the first floor named, " [b]" for the next. The same text gives the same tag.
[[nodiscard]] std::wstring FloorTag(const std::wstring& whatTheFloorDoes);
void PrintFloorLegend();

} // namespace bench
