// The workers: each takes the next program off the queue, asks the cache and records the answer.
#include "entries/PublisherWork.h"

namespace entries {

PublisherWork::PublisherWork(PublisherCache& cache, std::function<void()> answered, unsigned workers)
    : m_cache(cache), m_answered(std::move(answered))
{
    for (unsigned i = 0; i < workers; ++i) {
        m_workers.emplace_back([this](const std::stop_token& stop) { Work(stop); });
    }
}

PublisherWork::~PublisherWork()
{
    for (std::jthread& worker : m_workers) {
        worker.request_stop();
    }
    m_workers.clear();
}

std::optional<Publisher> PublisherWork::Ask(const std::wstring& program)
{
    {
        const std::lock_guard lock(m_mutex);
        const auto [found, isNew] = m_answers.try_emplace(program);
        if (!isNew) {
            return found->second;
        }
    }
    // A known answer for an unchanged file is shown at once, without a "Checking…" in between.
    if (std::optional<Publisher> known = m_cache.Known(program)) {
        const std::lock_guard lock(m_mutex);
        m_answers[program] = known;
        return known;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(program);
    }
    m_queued.notify_one();
    return std::nullopt;
}

bool PublisherWork::IsIdle() const
{
    const std::lock_guard lock(m_mutex);
    return m_queue.empty() && m_inFlight == 0;
}

size_t PublisherWork::AnswerCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_answerCount;
}

void PublisherWork::Work(const std::stop_token& stop)
{
    while (true) {
        std::wstring program;
        {
            std::unique_lock lock(m_mutex);
            if (!m_queued.wait(lock, stop, [this] { return !m_queue.empty(); })) {
                return;
            }
            program = std::move(m_queue.front());
            m_queue.pop_front();
            ++m_inFlight;
        }
        Publisher answer = m_cache.Get(program);
        bool drained = false;
        {
            const std::lock_guard lock(m_mutex);
            m_answers[program] = std::move(answer);
            --m_inFlight;
            ++m_answerCount;
            drained = m_queue.empty() && m_inFlight == 0;
        }
        if (drained) {
            // Saved whenever the work runs dry, so a close in the middle loses only what was in flight.
            static_cast<void>(m_cache.Save());
        }
        if (m_answered) {
            m_answered();
        }
        if (stop.stop_requested()) {
            return;
        }
    }
}

PublisherCache& UserPublisherCache()
{
    static PublisherCache cache(UserPublisherCacheFile().value_or(std::wstring()));
    return cache;
}

} // namespace entries
