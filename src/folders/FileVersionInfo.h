// The text fields of a file's version resource, read from the string table that best fits
// the user's language.
#pragma once

#include "folders/VersionStrings.h"

#include <windows.h>

#include <array>
#include <cstddef>
#include <string>

namespace folders {


class CFileVersionInfo {
public:
    CFileVersionInfo() { Clear(); }
    virtual ~CFileVersionInfo() = default;
    CFileVersionInfo(const CFileVersionInfo&) = default;
    CFileVersionInfo& operator=(const CFileVersionInfo&) = default;

    virtual void Clear();

    // True when the file's version block was read, whether or not it held any of the strings;
    // false (all strings empty) when the file has none, it cannot be read, or it is damaged.
    bool LoadFromFile(const wchar_t* fileName);

    [[nodiscard]] std::wstring GetCompanyName() const { return m_strings[kCompanyName]; }
    [[nodiscard]] std::wstring GetFileDescription() const { return m_strings[kFileDescription]; }
    [[nodiscard]] std::wstring GetFileVersion() const { return m_strings[kFileVersion]; }
    [[nodiscard]] std::wstring GetInternalName() const { return m_strings[kInternalName]; }
    [[nodiscard]] std::wstring GetLegalCopyright() const { return m_strings[kLegalCopyright]; }
    [[nodiscard]] std::wstring GetOriginalFileName() const { return m_strings[kOriginalFileName]; }
    [[nodiscard]] std::wstring GetProductName() const { return m_strings[kProductName]; }
    [[nodiscard]] std::wstring GetProductVersion() const { return m_strings[kProductVersion]; }
    [[nodiscard]] std::wstring GetComments() const { return m_strings[kComments]; }
    [[nodiscard]] std::wstring GetLegalTrademarks() const { return m_strings[kLegalTrademarks]; }
    [[nodiscard]] std::wstring GetPrivateBuild() const { return m_strings[kPrivateBuild]; }
    [[nodiscard]] std::wstring GetSpecialBuild() const { return m_strings[kSpecialBuild]; }

    // All twelve, in field order.

private:
    // The first entry of the translation array whose language is `language`; with
    // `allowLowByte`, failing that, the first whose low byte is the language's low byte.
    // Only whole 4-byte entries inside `bytes` are looked at.
    static bool FindTranslation(const void* translations, std::size_t bytes, WORD language, bool allowLowByte,
                                DWORD& entry) noexcept;
    // The entry that best fits the user's language; `bytes` holds at least one entry.
    static DWORD ChooseTranslation(const void* translations, std::size_t bytes);

    VersionStrings m_strings;
};

// The twelve strings of a file's version block; all empty when it has none.
void ReadVersionStrings(const wchar_t* fileName, VersionStrings& strings);

} // namespace folders
