// Repeated measurement and the printed table.
#include "Timing.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace bench {

double NowMs()
{
    static const double frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / frequency;
}

Stats FromSamples(std::vector<double> samples)
{
    Stats stats;
    if (samples.empty()) {
        return stats;
    }
    std::sort(samples.begin(), samples.end());
    stats.minimum = samples.front();
    const size_t middle = samples.size() / 2;
    stats.median = samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
    return stats;
}

Stats Measure(int runs, const std::function<void()>& setup, const std::function<void()>& measured)
{
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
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
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(48, '-').c_str(), std::string(12, '-').c_str(),
                std::string(12, '-').c_str(), std::string(12, '-').c_str(), std::string(12, '-').c_str(),
                std::string(9, '-').c_str());
}

void PrintRow(const std::wstring& what, const Stats& program, const Stats& floor)
{
    if (floor.median > 0) {
        std::printf("| %-46ls | %10.2f | %10.2f | %10.2f | %10.2f | %7.2f |\n", what.c_str(), program.minimum,
                    program.median, floor.minimum, floor.median, program.median / floor.median);
    } else {
        std::printf("| %-46ls | %10.2f | %10.2f | %10s | %10s | %7s |\n", what.c_str(), program.minimum,
                    program.median, "-", "-", "-");
    }
    std::fflush(stdout);
}

void PrintNote(const std::wstring& text)
{
    std::printf("%ls\n", text.c_str());
    std::fflush(stdout);
}

} // namespace bench
