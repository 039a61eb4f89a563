// Publishers asked for off the window's thread: a row shows "Checking…" until its program's
// answer is in, and the window is told as each one comes. Destroying the work cancels it: what
// is queued is dropped, and the verification in flight is waited for (one file, not the queue).
#pragma once

#include "entries/Publisher.h"
#include "entries/PublisherCache.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace entries {

class PublisherWork {
public:
    // `answered` is called on a worker thread after each answer; it must not wait for a thread
    // that may be destroying this work (no SendMessage, nor a call that may send one).
    PublisherWork(PublisherCache& cache, std::function<void()> answered, unsigned workers = 4);
    ~PublisherWork();
    PublisherWork(const PublisherWork&) = delete;
    PublisherWork& operator=(const PublisherWork&) = delete;

    // The program's answer when it is in; otherwise it is queued (once) and nothing is returned.
    [[nodiscard]] std::optional<Publisher> Ask(const std::wstring& program);
    // Whether every program asked about has its answer.
    [[nodiscard]] bool IsIdle() const;
    // How many answers came in so far.
    [[nodiscard]] size_t AnswerCount() const;

private:
    void Work(const std::stop_token& stop);

    PublisherCache& m_cache;
    std::function<void()> m_answered;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_queued;
    std::deque<std::wstring> m_queue;
    size_t m_inFlight = 0;
    size_t m_answerCount = 0;
    std::unordered_map<std::wstring, std::optional<Publisher>> m_answers;  // empty while asked
    std::vector<std::jthread> m_workers;  // last: stopped and joined before the rest goes
};

// The cache of this user's answers, read from its file on first use.
[[nodiscard]] PublisherCache& UserPublisherCache();

} // namespace entries
