// Work shared among a few threads of the system's thread pool: a thread of our own costs its start
// each time (about 0.4 ms under Wine here), and a big store's read shares out its work several
// times over.
#include "win/Parallel.h"

#include "win/Handles.h"

#include <windows.h>

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace win {

namespace {

// More threads than this gain little on the memory-bound work they get.
constexpr size_t kMostParts = 8;

// What the caller and its helpers share: every runner takes the next part not taken yet, so a
// helper that starts late finds the parts done and returns at once.
struct Shared {
    Shared(size_t partCount, const std::function<void(size_t)>& partWork, size_t helpers)
        : parts(partCount), work(partWork), helpersLeft(helpers),
          helpersDone(::CreateEventW(nullptr, TRUE, helpers == 0, nullptr))
    {
    }

    void HelperEnded()
    {
        if (--helpersLeft == 0) {
            ::SetEvent(helpersDone.get());
        }
    }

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
    std::atomic<size_t> helpersLeft;
    UniqueKernelHandle helpersDone;
    std::mutex firstLock;
    std::exception_ptr first;
};

void CALLBACK Help(PTP_CALLBACK_INSTANCE, void* context)
{
    auto& shared = *static_cast<Shared*>(context);
    shared.RunParts();
    shared.HelperEnded();
}

} // namespace

size_t PartsFor(size_t items, size_t leastPerPart)
{
    const size_t cores = std::max<size_t>(1, std::thread::hardware_concurrency());
    const size_t byItems = leastPerPart == 0 ? items : items / leastPerPart;
    return std::max<size_t>(1, std::min({cores, kMostParts, byItems}));
}

void ForEachPart(size_t parts, const std::function<void(size_t part)>& work)
{
    const size_t helpers = parts > 1 ? parts - 1 : 0;
    Shared shared(parts, work, helpers);
    if (!shared.helpersDone) {
        shared.RunParts();  // nothing to wait on: every part here
    } else {
        for (size_t helper = 0; helper < helpers; ++helper) {
            if (!::TrySubmitThreadpoolCallback(Help, &shared, nullptr)) {
                shared.HelperEnded();  // the parts it would have taken are taken here
            }
        }
        shared.RunParts();
        ::WaitForSingleObject(shared.helpersDone.get(), INFINITE);
    }
    if (shared.first) {
        std::rethrow_exception(shared.first);
    }
}

} // namespace win
