// The publishers already known, by program: a file that did not change since it was verified
// (same path, size, last-write time and file id) is not verified again. Kept per user in a file
// beside the store, so a second start verifies nothing that did not change. Safe to share
// between threads.
#pragma once

#include "entries/Publisher.h"
#include "entries/Rows.h"

#include <windows.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace entries {

// What tells one state of a file from another.
struct FileStamp {
    ULONGLONG size = 0;
    ULONGLONG lastWrite = 0;  // FILETIME as one number
    ULONGLONG fileId = 0;     // the index within its volume
    DWORD volume = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// Nothing when the file cannot be opened.
[[nodiscard]] std::optional<FileStamp> StampOf(const std::wstring& path);

class PublisherCache {
public:
    PublisherCache() = default;  // in memory only
    // Read from `file` on first use (a start that asks nothing reads nothing); Save() writes it back.
    explicit PublisherCache(std::wstring file);
    PublisherCache(const PublisherCache&) = delete;
    PublisherCache& operator=(const PublisherCache&) = delete;

    // The program's publisher, verified only when it is not known for the file as it is now;
    // a file that cannot be opened (gone since it was found) has none.
    [[nodiscard]] Publisher Get(const std::wstring& program);
    // The answer known for the file as it is now, verifying nothing.
    [[nodiscard]] std::optional<Publisher> Known(const std::wstring& program);
    // How many files this cache verified itself.
    [[nodiscard]] size_t VerifiedCount() const;
    // Writes the known answers to the file it was read from, replaced whole, without those of
    // files that are gone. Returns 0 or the system's error code; an in-memory cache saves nothing.
    DWORD Save();

private:
    struct Known_ {
        FileStamp stamp;
        Publisher publisher;
    };

    std::optional<Publisher> Lookup(const std::wstring& key, const FileStamp& stamp);
    // Reads the file the first time; called with m_mutex held.
    void ReadOnce();

    std::wstring m_file;
    mutable std::mutex m_mutex;
    mutable std::mutex m_saving;  // one writer of the file at a time
    std::unordered_map<std::wstring, Known_> m_known;  // by lower-case path
    size_t m_verified = 0;
    bool m_read = false;
    bool m_pruned = false;  // the answers of files gone were dropped
};

// The per-user cache's file: beside the store; nothing when there is no application-data folder.
[[nodiscard]] std::optional<std::wstring> UserPublisherCacheFile();
// This user's cache as its file holds it now, or one in memory when there is no such file. Each
// window (or console run) takes its own: nothing is kept from one to the next but the file.
[[nodiscard]] std::shared_ptr<PublisherCache> UserPublisherCache();

// Every row's publisher asked of `cache`, one program at a time; rows must be completed.
void VerifyAll(Rows& rows, PublisherCache& cache);

} // namespace entries
