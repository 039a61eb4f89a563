// Saving and putting back the real store file around a test.
#include "support/StoreFile.h"

#include "disabled/DisabledStore.h"
#include "disabled/StoreText.h"
#include "disabled/SwitchRecords.h"
#include "entries/LastSeen.h"
#include "entries/PublisherCache.h"
#include "support/Bytes.h"
#include "win/Files.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace testing_support {

ScopedStoreFile::ScopedStoreFile()
{
    const auto folder = disabled::GetDisabledStoreFolder();
    const auto path = disabled::GetDisabledStorePath();
    EXPECT_TRUE(folder && path) << "no application-data folder";
    m_folder = folder.value_or(L"");
    m_path = path.value_or(L"");
    // Has to be asked before the folder is created below; the destructor removes the folder only
    // when this is false.
    m_folderExisted = win::IsDirectory(m_folder);
    // ReadWholeFile returns 0 for success, so this one call both saves the bytes and records that
    // there is something to put back.
    m_fileExisted = win::ReadWholeFile(m_path, m_savedBytes) == 0;
    ::CreateDirectoryW(m_folder.c_str(), nullptr);
    // Switch records left from before are deleted, not saved, so each test starts without them.
    RemoveSwitchRecords();
}

ScopedStoreFile::~ScopedStoreFile()
{
    if (m_fileExisted) {
        WriteBytes(m_savedBytes);
    } else {
        // There was no file to save, so one that the test made is deleted instead of being written
        // back.
        Remove();
    }
    ::DeleteFileW((m_path + L".new").c_str());
    RemoveSwitchRecords();
    // RemoveDirectoryW removes only an empty folder, so the files kept there have to be deleted
    // first; if anything else is left, the folder stays.
    if (!m_folderExisted) {
        // The windows of the test kept their publishers and their last look beside the store:
        // the folder goes with them.
        for (const auto& kept : {entries::UserPublisherCacheFile(), entries::UserLastSeenFile()}) {
            // Each path is optional, and without one there is nothing to delete. The ".new" file
            // beside it is deleted as well, since it too would keep the folder from being empty.
            if (kept) {
                ::DeleteFileW(kept->c_str());
                ::DeleteFileW((*kept + L".new").c_str());
            }
        }
        ::RemoveDirectoryW(m_folder.c_str());
    }
}

void ScopedStoreFile::WriteBytes(std::string_view bytes) const
{
    EXPECT_EQ(win::Files::Real().WriteNewFile(m_path, bytes), 0u);
}

void ScopedStoreFile::WriteText(std::wstring_view text) const
{
    // Encodes the text first and then takes the same path as raw bytes, so a failed write is
    // reported in one place.
    WriteBytes(disabled::EncodeStoreText(text));
}

std::string ScopedStoreFile::Bytes() const
{
    return ReadFileBytes(m_path);
}

bool ScopedStoreFile::Exists() const
{
    return ::GetFileAttributesW(m_path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void ScopedStoreFile::Remove() const
{
    ::DeleteFileW(m_path.c_str());
    RemoveSwitchRecords();
}

void ScopedStoreFile::RemoveSwitchRecords() const
{
    // The record's path is derived from the store's path, so it follows whatever file this object
    // stands for. A record that is not there is no error, as the results of the deletions are not
    // checked.
    const std::wstring records = disabled::SwitchRecordPath(m_path);
    ::DeleteFileW(records.c_str());
    ::DeleteFileW((records + L".new").c_str());
}

} // namespace testing_support
