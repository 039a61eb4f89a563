// The real store file of the prefix for one test: saved when the test starts, put back (or
// removed, with its folder and the publishers kept beside it, when the test made them) when it ends.
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

class ScopedStoreFile {
public:
    ScopedStoreFile();
    ~ScopedStoreFile();
    ScopedStoreFile(const ScopedStoreFile&) = delete;
    ScopedStoreFile& operator=(const ScopedStoreFile&) = delete;

    [[nodiscard]] const std::wstring& Path() const { return m_path; }
    void WriteBytes(std::string_view bytes) const;
    // As UTF-16LE with a byte-order mark.
    void WriteText(std::wstring_view text) const;
    [[nodiscard]] std::string Bytes() const;
    [[nodiscard]] bool Exists() const;
    void Remove() const;  // with the record of switches beside it
    // The record of the switches of disabled entries beside the store, and its temporary file.
    void RemoveSwitchRecords() const;

private:
    std::wstring m_folder;
    std::wstring m_path;
    bool m_folderExisted = false;
    bool m_fileExisted = false;
    std::string m_savedBytes;
};

} // namespace testing_support
