// Work shared among a few threads of the system's thread pool: a thread of our own costs its start
// each time (about 0.4 ms under Wine here), and a big store's read shares out its work several
// times over.
#include "win/Parallel.h"

#include <windows.h>

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace win {

namespace {

// More threads than this gain little on the memory-bound work they get.
constexpr size_t kMostParts = 8;

// What the caller and its helpers share: every runner takes the next part not taken yet, so a
// helper that starts late finds the parts done and returns at once.
struct Shared {
    Shared(size_t partCount, const std::function<void(size_t)>& partWork) : parts(partCount), work(partWork) {}

    void RunParts()
    {
        for (size_t part = next++; part < parts; part = next++) {
            try {
                work(part);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(firstLock);
                if (!first) {
                    first = std::current_exception();
                }
            }
        }
    }

    const size_t parts;
    const std::function<void(size_t)>& work;
    std::atomic<size_t> next{0};
    std::mutex firstLock;
    std::exception_ptr first;
};

void CALLBACK Help(PTP_CALLBACK_INSTANCE, void* context, PTP_WORK)
{
    static_cast<Shared*>(context)->RunParts();
}

struct CloseWork {
    void operator()(TP_WORK* work) const noexcept { ::CloseThreadpoolWork(work); }
};

} // namespace

size_t PartsFor(size_t items, size_t leastPerPart)
{
    const size_t cores = std::max<size_t>(1, std::thread::hardware_concurrency());
    const size_t byItems = leastPerPart == 0 ? items : items / leastPerPart;
    return std::max<size_t>(1, std::min({cores, kMostParts, byItems}));
}

void ForEachPart(size_t parts, const std::function<void(size_t part)>& work)
{
    Shared shared(parts, work);
    const std::unique_ptr<TP_WORK, CloseWork> helpers(
        parts > 1 ? ::CreateThreadpoolWork(Help, &shared, nullptr) : nullptr);
    if (helpers) {
        for (size_t helper = 1; helper < parts; ++helper) {
            ::SubmitThreadpoolWork(helpers.get());
        }
    }
    shared.RunParts();
    if (helpers) {
        // Helpers not started yet are called off: every part was taken by then.
        ::WaitForThreadpoolWorkCallbacks(helpers.get(), TRUE);
    }
    if (shared.first) {
        std::rethrow_exception(shared.first);
    }
}

} // namespace win
