// Publishers asked for off the window's thread: a row shows "Checking…" until its program's
// answer is in, and the window is told as each one comes. Stop() cancels it without waiting:
// what is queued is dropped and the files in flight end on their own. Destroying the work
// cancels it too and waits for those files up to a bound; a worker still busy then is left to
// end on its own.
#pragma once

#include "entries/Publisher.h"
#include "entries/PublisherCache.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace entries {

class PublisherWork {
public:
    // How long a refresh or a close waits for the files being verified at that moment.
    static constexpr std::chrono::milliseconds kStopBound{3000};

    // `answered` is called on a worker thread after each answer; it must not wait for a thread
    // that may be destroying this work (no SendMessage, nor a call that may send one).
    PublisherWork(std::shared_ptr<PublisherCache> cache, std::function<void()> answered, unsigned workers = 4);
    ~PublisherWork();
    PublisherWork(const PublisherWork&) = delete;
    PublisherWork& operator=(const PublisherWork&) = delete;

    // The program's answer when it is in; otherwise it is queued (once) and nothing is returned.
    [[nodiscard]] std::optional<Publisher> Ask(const std::wstring& program);
    // Whether every program asked about has its answer.
    [[nodiscard]] bool IsIdle() const;
    // How many answers came in so far.
    [[nodiscard]] size_t AnswerCount() const;
    // Drops what is queued; the workers end with the files they are verifying.
    void Stop();
    // Whether every worker has ended (after Stop()), so that destroying the work waits for none.
    [[nodiscard]] bool HasEnded() const;

private:
    struct Shared;  // what the workers use: it lives until the last of them ends

    std::shared_ptr<Shared> m_shared;
    std::vector<std::thread> m_workers;
};

} // namespace entries
