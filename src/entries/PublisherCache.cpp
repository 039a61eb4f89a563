// The cache of publishers, and its file: JSON, one object per program.
#include "entries/PublisherCache.h"

#include "disabled/DisabledStore.h"
#include "win/Files.h"
#include "win/Handles.h"
#include "win/Text.h"

#include <nlohmann/json.hpp>

namespace entries {

namespace {

constexpr wchar_t kCacheFileName[] = L"PublisherCache.json";

std::wstring KeyOf(const std::wstring& path)
{
    std::wstring key = path;
    for (wchar_t& c : key) {
        c = c == L'/' ? L'\\' : static_cast<wchar_t>(::towlower(c));
    }
    return key;
}

ULONGLONG Join(DWORD high, DWORD low)
{
    return (static_cast<ULONGLONG>(high) << 32) | low;
}

nlohmann::json ToJson(const std::wstring& key, const FileStamp& stamp, const Publisher& publisher)
{
    return {{"path", win::ToUtf8(key)},
            {"size", stamp.size},
            {"lastWrite", stamp.lastWrite},
            {"fileId", stamp.fileId},
            {"volume", stamp.volume},
            {"state", static_cast<int>(publisher.state)},
            {"signer", win::ToUtf8(publisher.signer)},
            {"detail", win::ToUtf8(publisher.detail)}};
}

bool IsAnswer(int state)
{
    return state >= static_cast<int>(PublisherState::None) && state <= static_cast<int>(PublisherState::NotValid);
}

// Written beside and swapped in, as the store is, but not through the store's seam: the cache
// is no entry of the user's, and a fault made for the store is not the cache's to take.
DWORD WriteCacheFile(const std::wstring& path, const std::string& bytes)
{
    const std::wstring fresh = path + L".new";
    {
        const win::UniqueKernelHandle file{
            ::CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
        DWORD written = 0;
        if (!file || !::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
            written != bytes.size()) {
            const DWORD error = ::GetLastError();
            ::DeleteFileW(fresh.c_str());
            return error != 0 ? error : ERROR_WRITE_FAULT;
        }
    }
    if (!::MoveFileExW(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = ::GetLastError();
        ::DeleteFileW(fresh.c_str());
        return error;
    }
    return 0;
}

} // namespace

std::optional<FileStamp> StampOf(const std::wstring& path)
{
    const win::UniqueKernelHandle file{::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file || !::GetFileInformationByHandle(file.get(), &info)) {
        return std::nullopt;
    }
    return FileStamp{Join(info.nFileSizeHigh, info.nFileSizeLow),
                     Join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime),
                     Join(info.nFileIndexHigh, info.nFileIndexLow), info.dwVolumeSerialNumber};
}

PublisherCache::PublisherCache(std::wstring file) : m_file(std::move(file)) {}

void PublisherCache::ReadOnce()
{
    if (m_read) {
        return;
    }
    m_read = true;
    std::string bytes;
    if (m_file.empty() || win::ReadWholeFile(m_file, bytes) != 0) {
        return;
    }
    // A cache that cannot be read is a cache of nothing: every program is verified again.
    const nlohmann::json read = nlohmann::json::parse(bytes, nullptr, false);
    if (!read.is_array()) {
        return;
    }
    for (const nlohmann::json& item : read) {
        try {
            const int state = item.at("state").get<int>();
            if (!IsAnswer(state)) {
                continue;
            }
            Known_ known{{item.at("size").get<ULONGLONG>(), item.at("lastWrite").get<ULONGLONG>(),
                          item.at("fileId").get<ULONGLONG>(), item.at("volume").get<DWORD>()},
                         {static_cast<PublisherState>(state), win::FromUtf8(item.at("signer").get<std::string>()),
                          win::FromUtf8(item.at("detail").get<std::string>())}};
            m_known[win::FromUtf8(item.at("path").get<std::string>())] = std::move(known);
        } catch (const nlohmann::json::exception&) {
            continue;  // one damaged record costs only its own answer
        }
    }
}

std::optional<Publisher> PublisherCache::Lookup(const std::wstring& key, const FileStamp& stamp)
{
    const std::lock_guard lock(m_mutex);
    ReadOnce();
    const auto found = m_known.find(key);
    if (found == m_known.end() || !(found->second.stamp == stamp)) {
        return std::nullopt;
    }
    return found->second.publisher;
}

std::optional<Publisher> PublisherCache::Known(const std::wstring& program)
{
    if (program.empty()) {
        return Publisher{PublisherState::None, {}, {}};
    }
    const std::optional<FileStamp> stamp = StampOf(program);
    if (!stamp) {
        return Publisher{PublisherState::None, {}, {}};  // gone since it was found: nothing to judge
    }
    return Lookup(KeyOf(program), *stamp);
}

Publisher PublisherCache::Get(const std::wstring& program)
{
    if (program.empty()) {
        return {PublisherState::None, {}, {}};
    }
    const std::optional<FileStamp> stamp = StampOf(program);
    if (!stamp) {
        return {PublisherState::None, {}, {}};
    }
    const std::wstring key = KeyOf(program);
    if (std::optional<Publisher> known = Lookup(key, *stamp)) {
        return *known;
    }
    Publisher publisher = VerifyPublisher(program);
    const std::lock_guard lock(m_mutex);
    ++m_verified;
    m_known[key] = {*stamp, publisher};
    return publisher;
}

size_t PublisherCache::VerifiedCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_verified;
}

DWORD PublisherCache::Save()
{
    if (m_file.empty()) {
        return 0;
    }
    // Taken before the answers are copied, so that a later copy is never written over by an earlier one.
    const std::lock_guard saving(m_saving);
    nlohmann::json written = nlohmann::json::array();
    {
        const std::lock_guard lock(m_mutex);
        if (!m_read) {
            return 0;  // nothing asked, nothing to add to the file
        }
        if (!m_pruned) {
            // Once per cache: the answers of files gone since (an uninstalled program, an
            // updater's old folder) would otherwise be kept for ever.
            std::erase_if(m_known, [](const auto& known) {
                return ::GetFileAttributesW(known.first.c_str()) == INVALID_FILE_ATTRIBUTES;
            });
            m_pruned = true;
        }
        for (const auto& [key, known] : m_known) {
            written.push_back(ToJson(key, known.stamp, known.publisher));
        }
    }
    // The store's folder is made by Disable only: until it exists the answers are kept in memory.
    return WriteCacheFile(m_file, written.dump(1));
}

std::optional<std::wstring> UserPublisherCacheFile()
{
    std::optional<std::wstring> folder = disabled::GetDisabledStoreFolder();
    if (!folder) {
        return std::nullopt;
    }
    return *folder + kCacheFileName;
}

std::shared_ptr<PublisherCache> UserPublisherCache()
{
    return std::make_shared<PublisherCache>(UserPublisherCacheFile().value_or(std::wstring()));
}

void VerifyAll(Rows& rows, PublisherCache& cache)
{
    for (Row& row : rows) {
        PublisherOf(row) = cache.Get(ProgramPathOf(row));
    }
}

} // namespace entries
