// Repeated measurement and the printed table.
#include "Timing.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>

namespace bench {

// The wait doubles as the polling interval: each 2 ms timeout gives one reading, and any other
// result of the wait ends the loop. A process that ends within the first wait is never read and
// gives 0. The handle stays open for the caller to close.
size_t PeakUntilEnd(void* process)
{
    constexpr DWORD kMemoryPollMs = 2;
    SIZE_T peak = 0;
    while (::WaitForSingleObject(process, kMemoryPollMs) == WAIT_TIMEOUT) {
        PROCESS_MEMORY_COUNTERS memory{};
        memory.cb = sizeof(memory);
        if (::GetProcessMemoryInfo(process, &memory, sizeof(memory))) {
            peak = std::max(peak, memory.PeakWorkingSetSize);
        }
    }
    return peak;
}

double NowMs()
{
    // The frequency is fixed while the system runs, so it is asked for once, on the first call. At
    // 10,000,000 ticks a second, two readings 25,000 ticks apart differ by 2.5 ms.
    static const double frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / frequency;
}

// Taken by value, so that sorting leaves the caller's samples in their order. No samples give
// zeros, which PrintRow shows as dashes when they stand for the floor.
Stats FromSamples(std::vector<double> samples)
{
    Stats stats;
    if (samples.empty()) {
        return stats;
    }
    std::sort(samples.begin(), samples.end());
    stats.minimum = samples.front();
    const size_t middle = samples.size() / 2;
    // Five samples give the one at index 2; four give the mean of those at 1 and 2.
    stats.median = samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
    return stats;
}

Stats Measure(int runs, const std::function<void()>& setup, const std::function<void()>& measured)
{
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        // An empty std::function throws when called, so a measurement without a setup is let
        // through here.
        if (setup) {
            setup();
        }
        const double start = NowMs();
        measured();
        samples.push_back(NowMs() - start);
    }
    return FromSamples(std::move(samples));
}

void PrintHeader(const std::wstring& title)
{
    std::printf("\n%ls\n\n", title.c_str());
    std::printf("| %-46s | %10s | %10s | %10s | %10s | %7s |\n", "measure", "min ms", "median ms", "floor min",
                "floor med", "ratio");
    // Each run of dashes is two longer than its column, for the spaces beside the bars: 46 becomes
    // 48.
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(48, '-').c_str(), std::string(12, '-').c_str(),
                std::string(12, '-').c_str(), std::string(12, '-').c_str(), std::string(12, '-').c_str(),
                std::string(9, '-').c_str());
}

void PrintRow(const std::wstring& what, const Stats& program, const Stats& floor)
{
    // A floor median of 0 means there is no floor to compare with, and it would be the divisor of
    // the ratio.
    if (floor.median > 0) {
        std::printf("| %-46ls | %10.2f | %10.2f | %10.2f | %10.2f | %7.2f |\n", what.c_str(), program.minimum,
                    program.median, floor.minimum, floor.median, program.median / floor.median);
    } else {
        std::printf("| %-46ls | %10.2f | %10.2f | %10s | %10s | %7s |\n", what.c_str(), program.minimum,
                    program.median, "-", "-", "-");
    }
    std::fflush(stdout);
}

namespace {

// A text's position here is its tag, so texts are only appended: moving one would part the rows
// already printed from the legend.
std::vector<std::wstring>& FloorTexts()
{
    static std::vector<std::wstring> texts;
    return texts;
}

std::wstring TagOf(size_t index)
{
    std::wstring tag;
    // Letters count without a zero digit, hence the n - 1: index 0 is "a", 25 is "z", and 26
    // starts at n = 27, gives "a", goes on with n = 1 and ends as "aa".
    for (size_t n = index + 1; n > 0; n = (n - 1) / 26) {
        tag.insert(tag.begin(), static_cast<wchar_t>(L'a' + (n - 1) % 26));
    }
    return tag;
}

} // namespace

std::wstring FloorTag(const std::wstring& whatTheFloorDoes)
{
    std::vector<std::wstring>& texts = FloorTexts();
    const auto found = std::find(texts.begin(), texts.end(), whatTheFloorDoes);
    // Worked out before push_back, which may invalidate the iterators. For a new text it is the
    // old size, the very place the text then takes.
    const size_t index = static_cast<size_t>(found - texts.begin());
    if (found == texts.end()) {
        texts.push_back(whatTheFloorDoes);
    }
    return L" [" + TagOf(index) + L"]";
}

void PrintFloorLegend()
{
    std::printf("\nfloors (each measured in the same run as its rows):\n");
    for (size_t i = 0; i < FloorTexts().size(); ++i) {
        std::printf("[%ls] %ls\n", TagOf(i).c_str(), FloorTexts()[i].c_str());
    }
    std::fflush(stdout);
}

void PrintNote(const std::wstring& text)
{
    std::printf("%ls\n", text.c_str());
    std::fflush(stdout);
}

} // namespace bench
