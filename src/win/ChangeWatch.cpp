// The watching thread: every watched key and folder armed once, one wait on all of them, and
// each change told to the window by one posted message until it takes them.
#include "win/ChangeWatch.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string_view>
#include <utility>

namespace win {

struct ChangeWatch::State {
    HWND window = nullptr;
    UINT message = 0;
    std::vector<WatchedKey> keys;
    std::vector<std::wstring> folders;
    UniqueKernelHandle stop{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<std::uint64_t> changes{0};
    std::mutex appearedLock;
    std::vector<std::set<std::wstring>> appeared;  // by key, guarded by the lock
    std::atomic<bool> posted{false};  // a message is on its way and the window has not taken the changes
    std::atomic<bool> stopping{false};
};

namespace {

using State = ChangeWatch::State;

// A missing key or folder is looked for again this many times when a parent changes while
// it is being armed; past that the next change of the parent tries again.
constexpr int kArmTries = 4;
// How long the changes must pause before they are told, and the longest they wait.
constexpr ULONGLONG kPauseMs = 50;
constexpr ULONGLONG kLongestPauseMs = 300;

constexpr DWORD kKeyChanges = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET;
constexpr DWORD kFolderChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                 FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE |
                                 FILE_NOTIFY_CHANGE_LAST_WRITE;

std::wstring ParentKey(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Nothing above a drive's root.
std::wstring ParentFolder(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos || slash + 1 == path.size()) {
        return {};
    }
    std::wstring parent = path.substr(0, slash);
    if (!parent.empty() && parent.back() == L':') {
        parent += L'\\';
    }
    return parent;
}

bool FolderExists(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The registry API itself, not the program's registry seam: tests take that over on the
// window's thread, and this thread must not call into their stand-ins.
bool OpenToWatch(const WatchedKey& target, const std::wstring& path, UniqueKey& key)
{
    constexpr REGSAM kAccess = KEY_NOTIFY | KEY_QUERY_VALUE;
    return ::RegOpenKeyExW(target.hive, path.c_str(), 0, kAccess | target.view, key.put()) == ERROR_SUCCESS;
}

bool IsLive(const UniqueKey& key)
{
    DWORD values = 0;
    return ::RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                              nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// A key's value names as their sorted hashes: a key of 100,000 values costs 0.8 MB here, not
// its names again. Two names would have to share a 64-bit hash for one that appeared to go
// untold.
class NameHashes {
public:
    static size_t Of(std::wstring_view name) { return std::hash<std::wstring_view>{}(name); }
    void Add(size_t hash) { m_hashes.push_back(hash); }
    void Sort() { std::sort(m_hashes.begin(), m_hashes.end()); }
    [[nodiscard]] bool Contains(size_t hash) const { return std::binary_search(m_hashes.begin(), m_hashes.end(), hash); }

private:
    std::vector<size_t> m_hashes;
};

// Each name of the key's values; none for a key that is gone.
void ForEachValueName(const UniqueKey& key, const std::function<void(std::wstring_view)>& visit)
{
    DWORD count = 0;
    DWORD longest = 0;
    if (!key || ::RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longest,
                                   nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        return;
    }
    std::wstring name(longest + 1, L'\0');
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(name.size());
        const LSTATUS status =
            ::RegEnumValueW(key.get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA) {
            // A longer name was written since the count: room for the longest a name may be.
            if (name.size() > 16383) {
                break;
            }
            name.assign(16384, L'\0');
            --index;
            continue;
        }
        if (status != ERROR_SUCCESS) {
            break;  // ERROR_NO_MORE_ITEMS, or the key went
        }
        visit({name.data(), length});
    }
}

bool Notify(const UniqueKey& key, DWORD filter, const UniqueKernelHandle& event)
{
    return key && ::RegNotifyChangeKeyValue(key.get(), FALSE, filter, event.get(), TRUE) == ERROR_SUCCESS;
}

// A key is watched in two places: itself, while it exists, for its values; and the nearest key
// above it that exists, for keys made and deleted below that. Wine tells a watched key's own
// deletion only when values go with it, and never tells the key made again; the key above
// tells both.
struct KeyWatch {
    const WatchedKey* target = nullptr;
    UniqueKernelHandle keyEvent{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    UniqueKernelHandle wayEvent{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    UniqueKey key;
    UniqueKey way;
    std::wstring wayPath;
    NameHashes names;  // at the last look

    // The names that were not there at the last look, which becomes now.
    std::set<std::wstring> Look()
    {
        NameHashes now;
        std::set<std::wstring> appeared;
        ForEachValueName(key, [&](std::wstring_view name) {
            const size_t hash = NameHashes::Of(name);
            now.Add(hash);
            if (!names.Contains(hash)) {
                appeared.emplace(name);
            }
        });
        now.Sort();
        names = std::move(now);
        return appeared;
    }

    // The first look: what is there as the watch starts is not news.
    void LookFirst()
    {
        NameHashes now;
        ForEachValueName(key, [&now](std::wstring_view name) { now.Add(NameHashes::Of(name)); });
        now.Sort();
        names = std::move(now);
    }

    [[nodiscard]] std::wstring NearestAbove() const
    {
        std::wstring path = target->path;
        while (!path.empty()) {
            path = ParentKey(path);
            UniqueKey probe;
            if (OpenToWatch(*target, path, probe)) {
                break;
            }
        }
        return path;
    }

    void Arm()
    {
        for (int tries = 0; tries < kArmTries; ++tries) {
            wayPath = NearestAbove();
            way.reset();
            if (OpenToWatch(*target, wayPath, way) && !Notify(way, REG_NOTIFY_CHANGE_NAME, wayEvent)) {
                way.reset();
            }
            // A handle that closes tells its watch: that is no change.
            key.reset();
            ::ResetEvent(keyEvent.get());
            if (OpenToWatch(*target, target->path, key) && !Notify(key, kKeyChanges, keyEvent)) {
                key.reset();
            }
            // A key made above between the look and the arming told nobody: look once more.
            if (key || NearestAbove() == wayPath) {
                return;
            }
        }
    }

    // After the key's own event: whether it may have changed (it did, or it went).
    bool OnKeyEvent()
    {
        if (!Notify(key, kKeyChanges, keyEvent)) {
            Arm();  // deleted: ERROR_KEY_DELETED
        }
        return true;
    }

    // After the event of the key above: the key came or went, or only a neighbour did.
    bool OnWayEvent()
    {
        const bool had = static_cast<bool>(key);
        // A handle to a deleted key answers ERROR_KEY_DELETED, also when one of its name was
        // made again since.
        if (had && IsLive(key) && Notify(way, REG_NOTIFY_CHANGE_NAME, wayEvent)) {
            return false;
        }
        Arm();
        return had || key;
    }
};

struct FolderWatch {
    const std::wstring* target = nullptr;
    UniqueChangeNotification handle;
    std::wstring armedPath;
    bool atTarget = false;

    [[nodiscard]] std::wstring NearestExisting() const
    {
        std::wstring path = *target;
        while (!path.empty() && !FolderExists(path)) {
            path = ParentFolder(path);
        }
        return path;
    }

    // The folder with its subfolders (its files' disabled subfolder among them); a parent only
    // for the folders made in it.
    void ArmAt(const std::wstring& path)
    {
        handle.reset();
        armedPath = path;
        atTarget = !path.empty() && path == *target;
        if (!path.empty()) {
            handle.reset(::FindFirstChangeNotificationW(path.c_str(), atTarget ? TRUE : FALSE,
                                                        atTarget ? kFolderChanges : FILE_NOTIFY_CHANGE_DIR_NAME));
        }
    }

    void Arm()
    {
        for (int tries = 0; tries < kArmTries; ++tries) {
            ArmAt(NearestExisting());
            if (atTarget || NearestExisting() == armedPath) {
                return;
            }
        }
    }

    bool Rearm()
    {
        if (atTarget && FolderExists(*target) && ::FindNextChangeNotification(handle.get())) {
            return true;
        }
        const bool wasAtTarget = atTarget;
        Arm();
        return wasAtTarget || atTarget;
    }
};

void Tell(State& state, std::uint64_t changed)
{
    state.changes.fetch_or(changed);
    if (!state.posted.exchange(true)) {
        if (state.stopping || !::PostMessageW(state.window, state.message, 0, 0)) {
            state.posted = false;
        }
    }
}

// The names of the changed keys' values read (after the keys were armed again: a value
// written meanwhile comes with the next event), and the window told.
void Publish(State& state, std::vector<KeyWatch>& keys, std::uint64_t changed)
{
    for (size_t i = 0; i < keys.size(); ++i) {
        if ((changed & (std::uint64_t{1} << i)) != 0) {
            std::set<std::wstring> appeared = keys[i].Look();
            const std::lock_guard lock(state.appearedLock);
            state.appeared[i].merge(appeared);
        }
    }
    Tell(state, changed);
}

void Watch(State& state)
{
    std::vector<KeyWatch> keys(state.keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        keys[i].target = &state.keys[i];
        keys[i].Arm();
        keys[i].LookFirst();
    }
    std::vector<FolderWatch> folders(state.folders.size());
    for (size_t i = 0; i < folders.size(); ++i) {
        folders[i].target = &state.folders[i];
        folders[i].Arm();
    }
    std::uint64_t dirty = 0;  // changed and not told yet
    ULONGLONG firstChange = 0;
    ULONGLONG tellAt = 0;
    for (;;) {
        // The stop event first: of several signalled handles the wait names the first.
        std::vector<HANDLE> handles{state.stop.get()};
        std::vector<size_t> watched{0};
        std::vector<bool> ofWay{false};
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i].key) {
                handles.push_back(keys[i].keyEvent.get());
                watched.push_back(i);
                ofWay.push_back(false);
            }
            if (keys[i].way) {
                handles.push_back(keys[i].wayEvent.get());
                watched.push_back(i);
                ofWay.push_back(true);
            }
        }
        for (size_t i = 0; i < folders.size(); ++i) {
            if (folders[i].handle) {
                handles.push_back(folders[i].handle.get());
                watched.push_back(keys.size() + i);
                ofWay.push_back(false);
            }
        }
        const ULONGLONG now = ::GetTickCount64();
        const DWORD wait = dirty == 0 ? INFINITE : static_cast<DWORD>(tellAt > now ? tellAt - now : 0);
        const DWORD woken = ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, wait);
        if (woken == WAIT_TIMEOUT) {
            Publish(state, keys, std::exchange(dirty, 0));
            continue;
        }
        if (woken <= WAIT_OBJECT_0 || woken >= WAIT_OBJECT_0 + handles.size()) {
            return;  // stopped, or the wait itself failed
        }
        const size_t which = woken - WAIT_OBJECT_0;
        const size_t index = watched[which];
        bool changed = false;
        if (index >= keys.size()) {
            changed = folders[index - keys.size()].Rearm();
        } else {
            changed = ofWay[which] ? keys[index].OnWayEvent() : keys[index].OnKeyEvent();
        }
        if (changed) {
            // Told once the changes pause: a command writing a thousand values has the names
            // read once, not once a value, and the window is told once.
            const ULONGLONG changedAt = ::GetTickCount64();
            if (dirty == 0) {
                firstChange = changedAt;
            }
            dirty |= std::uint64_t{1} << index;
            tellAt = std::min(changedAt + kPauseMs, firstChange + kLongestPauseMs);
        }
    }
}

DWORD WINAPI WatchThread(void* parameter)
{
    // The thread owns a share of the state: a stop that gave up waiting leaves it valid.
    const std::unique_ptr<std::shared_ptr<State>> state(static_cast<std::shared_ptr<State>*>(parameter));
    Watch(**state);
    return 0;
}

} // namespace

ChangeWatch::ChangeWatch(HWND window, UINT message, std::vector<WatchedKey> keys, std::vector<std::wstring> folders)
    : m_state(std::make_shared<State>())
{
    // One wait takes them all, with the stop event; a key takes two.
    if (2 * keys.size() + folders.size() + 1 > MAXIMUM_WAIT_OBJECTS || !m_state->stop) {
        return;
    }
    m_state->window = window;
    m_state->message = message;
    m_state->appeared.resize(keys.size());
    m_state->keys = std::move(keys);
    m_state->folders = std::move(folders);
    auto share = std::make_unique<std::shared_ptr<State>>(m_state);
    m_thread.reset(::CreateThread(nullptr, 0, WatchThread, share.get(), 0, &m_threadId));
    if (m_thread) {
        static_cast<void>(share.release());  // the thread's now
    } else {
        m_threadId = 0;
    }
}

ChangeWatch::~ChangeWatch()
{
    Stop();
}

bool ChangeWatch::IsRunning() const noexcept
{
    return m_thread && ::WaitForSingleObject(m_thread.get(), 0) == WAIT_TIMEOUT;
}

ChangeWatch::Changes ChangeWatch::TakeChanges()
{
    // Cleared before the changes are taken: a change after this posts again.
    m_state->posted = false;
    Changes changes;
    changes.changed = m_state->changes.exchange(0);
    const std::lock_guard lock(m_state->appearedLock);
    changes.appearedValues.resize(m_state->appeared.size());
    for (size_t i = 0; i < m_state->appeared.size(); ++i) {
        changes.appearedValues[i].swap(m_state->appeared[i]);
    }
    return changes;
}

bool ChangeWatch::Stop(DWORD waitMs) noexcept
{
    if (!m_thread) {
        return true;
    }
    m_state->stopping = true;
    ::SetEvent(m_state->stop.get());
    const bool ended = ::WaitForSingleObject(m_thread.get(), waitMs) == WAIT_OBJECT_0;
    if (!ended) {
        ::OutputDebugStringW(L"The change watch did not end within its wait; it ends on its own.\n");
    }
    m_thread.reset();
    return ended;
}

} // namespace win
