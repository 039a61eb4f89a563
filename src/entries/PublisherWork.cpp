// The workers: each takes the next program off the queue, asks the cache and records the answer.
#include "entries/PublisherWork.h"

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace entries {

// A plain condition variable and a flag, not std::jthread's stop token: with MinGW's
// libstdc++ a stop request could leave a worker waiting for ever to leave its wait.
struct PublisherWork::Shared {
    std::shared_ptr<PublisherCache> cache;
    std::function<void()> answered;
    std::mutex mutex;
    std::condition_variable queued;
    std::condition_variable ended;
    std::deque<std::wstring> queue;
    std::unordered_map<std::wstring, std::optional<Publisher>> answers;  // empty while asked
    size_t inFlight = 0;
    size_t answerCount = 0;
    size_t running = 0;  // workers not yet ended
    bool stopping = false;
    bool cutShort = false;  // stopped with answers still due

    void Work();
    // The next program to verify, counted in flight; nothing once the work stops.
    std::optional<std::wstring> Next();
    struct Recorded {
        bool drained;  // the last answer due
        bool stopped;  // after the work let go: nobody is to be told
    };
    Recorded Record(const std::wstring& program, Publisher answer);
};

std::optional<std::wstring> PublisherWork::Shared::Next()
{
    std::unique_lock lock(mutex);
    queued.wait(lock, [this] { return stopping || !queue.empty(); });
    if (stopping) {
        return std::nullopt;
    }
    std::wstring program = std::move(queue.front());
    queue.pop_front();
    ++inFlight;
    return program;
}

PublisherWork::Shared::Recorded PublisherWork::Shared::Record(const std::wstring& program, Publisher answer)
{
    const std::lock_guard lock(mutex);
    answers[program] = std::move(answer);
    --inFlight;
    ++answerCount;
    return {queue.empty() && inFlight == 0, stopping};
}

void PublisherWork::Shared::Work()
{
    while (std::optional<std::wstring> program = Next()) {
        const Recorded recorded = Record(*program, cache->Get(*program));
        if (recorded.drained) {
            // Saved whenever the work runs dry, so a close in the middle loses only what was in flight.
            static_cast<void>(cache->Save());
        }
        if (answered && !recorded.stopped) {
            answered();
        }
    }
    const std::lock_guard lock(mutex);
    --running;
    ended.notify_all();
}

PublisherWork::PublisherWork(std::shared_ptr<PublisherCache> cache, std::function<void()> answered, unsigned workers)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->cache = std::move(cache);
    m_shared->answered = std::move(answered);
    for (unsigned i = 0; i < workers; ++i) {
        {
            const std::lock_guard lock(m_shared->mutex);
            ++m_shared->running;
        }
        m_workers.emplace_back([shared = m_shared] { shared->Work(); });
    }
}

void PublisherWork::Stop()
{
    const std::lock_guard lock(m_shared->mutex);
    if (!m_shared->stopping) {
        m_shared->stopping = true;
        m_shared->cutShort = !m_shared->queue.empty() || m_shared->inFlight != 0;
        m_shared->queue.clear();
    }
    m_shared->queued.notify_all();
}

bool PublisherWork::HasEnded() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->running == 0;
}

PublisherWork::~PublisherWork()
{
    Stop();
    bool ended = false;
    bool cutShort = false;
    {
        std::unique_lock lock(m_shared->mutex);
        ended = m_shared->ended.wait_for(lock, kStopBound, [this] { return m_shared->running == 0; });
        cutShort = m_shared->cutShort;
    }
    for (std::thread& worker : m_workers) {
        if (ended) {
            worker.join();  // it has left its loop: nothing is left for it but to return
        } else {
            worker.detach();  // it holds what it uses, and records its answer in the cache when done
        }
    }
    if (!ended) {
        ::OutputDebugStringW(L"Nolt: a publisher was still being verified when its list let go of it\n");
    }
    if (ended && cutShort) {
        static_cast<void>(m_shared->cache->Save());  // the answers that came before the stop
    }
}

std::optional<Publisher> PublisherWork::Ask(const std::wstring& program)
{
    {
        const std::lock_guard lock(m_shared->mutex);
        const auto [found, isNew] = m_shared->answers.try_emplace(program);
        if (!isNew) {
            return found->second;
        }
        // Even an answer the cache knows is looked up by a worker: telling an unchanged file takes
        // opening it, and a first paint of a few dozen rows cannot spend that on the window's thread.
        m_shared->queue.push_back(program);
    }
    m_shared->queued.notify_one();
    return std::nullopt;
}

bool PublisherWork::IsIdle() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->queue.empty() && m_shared->inFlight == 0;
}

size_t PublisherWork::AnswerCount() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->answerCount;
}

} // namespace entries
