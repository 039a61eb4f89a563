// The folder comes from the shell, not from the program's own lookup, so a wrong folder in the
// program shows as a file it does not list. Only what was really made is taken away again: a
// file of that name that was there first stays.
#include "support/StartupFolderFiles.h"

#include "support/Fixtures.h"
#include "win/Handles.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <memory>

namespace testing_support {

namespace {

struct TaskMemFree {
    void operator()(wchar_t* text) const { ::CoTaskMemFree(text); }
};

std::wstring KnownFolder(const KNOWNFOLDERID& id)
{
    wchar_t* path = nullptr;
    // Without DONT_VERIFY the shell gives no path for a folder that is not there yet.
    const HRESULT found = ::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path);
    const std::unique_ptr<wchar_t, TaskMemFree> owned(path);
    EXPECT_TRUE(SUCCEEDED(found) && path != nullptr) << "no Startup folder: " << std::hex << found;
    return SUCCEEDED(found) && path != nullptr ? std::wstring(path) : std::wstring();
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsGone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// A program the test started from the folder may still be ending, and so still hold its file.
void Remove(const std::wstring& path, bool folder)
{
    DWORD error = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (folder ? ::RemoveDirectoryW(path.c_str()) : ::DeleteFileW(path.c_str())) {
            return;
        }
        error = ::GetLastError();
        if (IsGone(error)) {
            return;  // the test or the program removed it
        }
        ::Sleep(50);
    }
    ADD_FAILURE() << "cannot remove " << win::ToUtf8(path) << ": " << win::ToUtf8(win::SystemErrorText(error));
}

} // namespace

StartupFolderFiles::StartupFolderFiles(const KNOWNFOLDERID& folder) : m_folder(KnownFolder(folder))
{
    if (m_folder.empty() || Exists(m_folder)) {
        return;
    }
    if (::CreateDirectoryW(m_folder.c_str(), nullptr)) {
        m_created.push_back({m_folder, true});
    } else {
        const DWORD error = ::GetLastError();
        ADD_FAILURE() << "cannot make " << win::ToUtf8(m_folder) << ": " << win::ToUtf8(win::SystemErrorText(error));
    }
}

StartupFolderFiles::~StartupFolderFiles()
{
    for (auto it = m_created.rbegin(); it != m_created.rend(); ++it) {
        Remove(it->path, it->folder);
    }
}

std::wstring StartupFolderFiles::Shown(const std::wstring& name) const
{
    return win::ReplaceAll(m_folder, L"\\", L"/") + L"/" + name;
}

std::wstring StartupFolderFiles::Add(const std::wstring& name, std::string_view bytes)
{
    const std::wstring path = Path(name);
    const win::UniqueKernelHandle file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = ::GetLastError();
        ADD_FAILURE() << "cannot create " << win::ToUtf8(path) << ": " << win::ToUtf8(win::SystemErrorText(error));
        return path;
    }
    m_created.push_back({path, false});
    m_names.insert(name);
    DWORD written = 0;
    EXPECT_TRUE(bytes.empty() ||
                (::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                 written == bytes.size()))
        << "cannot write " << win::ToUtf8(path);
    return path;
}

std::wstring StartupFolderFiles::CopyFixture(const std::wstring& fixture, const std::wstring& name)
{
    const std::wstring path = Path(name);
    if (::CopyFileW(FixturePath(fixture).c_str(), path.c_str(), TRUE)) {
        m_created.push_back({path, false});
        m_names.insert(name);
    } else {
        const DWORD error = ::GetLastError();
        ADD_FAILURE() << "cannot copy " << win::ToUtf8(fixture) << " to " << win::ToUtf8(path) << ": "
                      << win::ToUtf8(win::SystemErrorText(error));
    }
    return path;
}

std::wstring StartupFolderFiles::Shortcut(const std::wstring& name, const std::wstring& target,
                                          const std::wstring& arguments)
{
    const std::wstring path = Path(name);
    if (Exists(path)) {
        ADD_FAILURE() << win::ToUtf8(path) << " is there already";
        return path;
    }
    CreateShortcut(path, target, arguments);
    if (Exists(path)) {
        m_created.push_back({path, false});
        m_names.insert(name);
    }
    return path;
}

std::wstring StartupFolderFiles::Subfolder(const std::wstring& name)
{
    const std::wstring path = Path(name);
    if (::CreateDirectoryW(path.c_str(), nullptr)) {
        m_created.push_back({path, true});
    } else {
        const DWORD error = ::GetLastError();
        ADD_FAILURE() << "cannot make " << win::ToUtf8(path) << ": " << win::ToUtf8(win::SystemErrorText(error));
    }
    return path;
}

} // namespace testing_support
