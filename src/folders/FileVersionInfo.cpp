// Reading a file's version block. The platform's VerQueryValueW trusts the lengths written in
// the block, so the block's layout is checked first, and every answer is checked again to lie
// inside the block: a damaged file gives empty strings, never a read past its end.
#include "folders/FileVersionInfo.h"

#include "win/Language.h"
#include "win/Text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <vector>

namespace folders {

namespace {

// The string-table key of each field. Keys match without regard to case, so
// "OriginalFileName" also finds the standard "OriginalFilename".
constexpr std::array<const wchar_t*, kVersionFieldCount> kKeys{
    L"CompanyName",   L"FileDescription", L"FileVersion",    L"InternalName",
    L"LegalCopyright", L"OriginalFileName", L"ProductName",   L"ProductVersion",
    L"Comments",      L"LegalTrademarks", L"PrivateBuild",   L"SpecialBuild",
};

// Read in this order when a block lists no translation: US English in Unicode, in the
// Windows Latin-1 code page, and without a code page.
constexpr std::array<const wchar_t*, 3> kUntranslatedTables{L"040904B0", L"040904E4", L"04090000"};

constexpr WORD kNeutralLanguage = 0x0000;
constexpr WORD kEnglishLanguage = 0x0009;

// Each node: length, value length, type (0 binary, 1 text), a NUL-terminated key, the value
// and the children, each part starting on a 4-byte boundary of the block.
constexpr std::size_t kNodeHeader = 3 * sizeof(WORD);
// The levels the lookups walk: root, StringFileInfo/VarFileInfo, table/Translation, string.
constexpr int kLookupDepth = 3;

std::size_t Align4(std::size_t offset) noexcept { return (offset + 3) & ~std::size_t{3}; }

WORD WordAt(std::span<const std::byte> block, std::size_t offset) noexcept
{
    WORD word = 0;
    std::memcpy(&word, block.data() + offset, sizeof(word));
    return word;
}

// Whether the node at `offset` lies inside `end` with its key terminated, and so do its
// children down to `depth` more levels. Deeper levels are never walked by a lookup.
bool IsSoundNode(std::span<const std::byte> block, std::size_t offset, std::size_t end, int depth) noexcept
{
    if (offset + kNodeHeader > end) {
        return false;
    }
    const std::size_t length = WordAt(block, offset);
    const std::size_t valueLength = WordAt(block, offset + sizeof(WORD));
    const WORD type = WordAt(block, offset + 2 * sizeof(WORD));
    if (length < kNodeHeader || length > end - offset || type > 1) {
        return false;
    }
    const std::size_t nodeEnd = offset + length;
    std::size_t key = offset + kNodeHeader;
    while (key + sizeof(WORD) <= nodeEnd && WordAt(block, key) != 0) {
        key += sizeof(WORD);
    }
    if (key + sizeof(WORD) > nodeEnd) {
        return false;
    }
    if (depth == 0) {
        return true;
    }
    const std::size_t value = Align4(key + sizeof(WORD));
    const std::size_t valueBytes = valueLength * (type == 1 ? sizeof(wchar_t) : 1);
    for (std::size_t child = Align4(value + valueBytes); child < nodeEnd;
         child = Align4(child + WordAt(block, child))) {
        if (!IsSoundNode(block, child, nodeEnd, depth - 1)) {
            return false;
        }
    }
    return true;
}

// A file's version block, as GetFileVersionInfoW gives it.
class VersionBlock {
public:
    bool Load(const wchar_t* fileName)
    {
        DWORD handle = 0;
        const DWORD size = ::GetFileVersionInfoSizeW(fileName, &handle);
        if (size < kNodeHeader) {
            return false;
        }
        try {
            m_buffer.assign(size, std::byte{0});
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (!::GetFileVersionInfoW(fileName, handle, size, m_buffer.data())) {
            return false;
        }
        // The buffer may be larger than the block; the block's own length is what lookups obey.
        const std::size_t length = WordAt(m_buffer, 0);
        if (length > m_buffer.size() || !IsSoundNode(m_buffer, 0, length, kLookupDepth)) {
            return false;
        }
        m_block = std::span<const std::byte>(m_buffer).first(length);
        return true;
    }

    // The binary value at `path`, cut to what lies inside the block; nothing when there is none.
    [[nodiscard]] std::optional<std::span<const std::byte>> Query(const std::wstring& path) const
    {
        const auto found = Find(path);
        if (!found) {
            return std::nullopt;
        }
        return m_block.subspan(found->offset, std::min<std::size_t>(found->length, m_block.size() - found->offset));
    }

    [[nodiscard]] bool Holds(const std::wstring& path) const { return Find(path).has_value(); }

    // The text at `path` up to its NUL; empty when it is missing or runs to the block's end.
    [[nodiscard]] std::wstring Text(const std::wstring& path) const
    {
        const auto found = Find(path);
        if (!found) {
            return {};
        }
        std::wstring text;
        for (std::size_t at = found->offset; at + sizeof(wchar_t) <= m_block.size(); at += sizeof(wchar_t)) {
            const WORD c = WordAt(m_block, at);
            if (c == 0) {
                return text;
            }
            text.push_back(static_cast<wchar_t>(c));
        }
        return {};
    }

private:
    struct Found {
        std::size_t offset;  // from the block's start
        UINT length;         // as the platform gives it: bytes, or characters of a text
    };

    [[nodiscard]] std::optional<Found> Find(const std::wstring& path) const
    {
        void* value = nullptr;
        UINT length = 0;
        if (!::VerQueryValueW(m_buffer.data(), path.c_str(), &value, &length) || value == nullptr) {
            return std::nullopt;
        }
        // Compared as addresses: the answer of a damaged block may point anywhere.
        const auto at = reinterpret_cast<std::uintptr_t>(value);
        const auto start = reinterpret_cast<std::uintptr_t>(m_block.data());
        if (at < start || at - start > m_block.size()) {
            return std::nullopt;
        }
        return Found{static_cast<std::size_t>(at - start), length};
    }

    std::vector<std::byte> m_buffer;
    std::span<const std::byte> m_block;
};

std::wstring TablePath(const std::wstring& table) { return L"\\StringFileInfo\\" + table; }

} // namespace

void CFileVersionInfo::Clear()
{
    for (std::wstring& text : m_strings) {
        text.clear();
    }
}

bool CFileVersionInfo::FindTranslation(const void* translations, std::size_t bytes, WORD language, bool allowLowByte,
                                       DWORD& entry) noexcept
{
    const auto* data = static_cast<const std::byte*>(translations);
    const std::size_t count = data == nullptr ? 0 : bytes / sizeof(DWORD);
    const auto entryAt = [data](std::size_t index) {
        DWORD value = 0;
        std::memcpy(&value, data + index * sizeof(DWORD), sizeof(value));
        return value;
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (LOWORD(entryAt(i)) == language) {
            entry = entryAt(i);
            return true;
        }
    }
    if (!allowLowByte) {
        return false;
    }
    // Only the low byte is compared, not the whole primary-language field.
    for (std::size_t i = 0; i < count; ++i) {
        if (LOBYTE(LOWORD(entryAt(i))) == LOBYTE(language)) {
            entry = entryAt(i);
            return true;
        }
    }
    return false;
}

DWORD CFileVersionInfo::ChooseTranslation(const void* translations, std::size_t bytes)
{
    const WORD user = win::UserDefaultLanguage();
    struct Search {
        WORD language;
        bool allowLowByte;
    };
    const Search searches[] = {
        {user, false}, {user, true}, {kNeutralLanguage, true}, {kEnglishLanguage, true}};
    for (const Search& search : searches) {
        DWORD entry = 0;
        if (FindTranslation(translations, bytes, search.language, search.allowLowByte, entry)) {
            return entry;
        }
    }
    DWORD first = 0;
    std::memcpy(&first, translations, sizeof(first));
    return first;
}

bool CFileVersionInfo::LoadFromFile(const wchar_t* fileName)
{
    Clear();
    VersionBlock block;
    if (fileName == nullptr || !block.Load(fileName)) {
        return false;
    }
    std::wstring table;
    const auto translations = block.Query(L"\\VarFileInfo\\Translation");
    if (translations && translations->size() >= sizeof(DWORD)) {
        const DWORD entry = ChooseTranslation(translations->data(), translations->size());
        table = win::Format(L"%04X%04X", LOWORD(entry), HIWORD(entry));
    } else {
        const auto held = std::find_if(kUntranslatedTables.begin(), kUntranslatedTables.end(),
                                       [&block](const wchar_t* name) { return block.Holds(TablePath(name)); });
        if (held == kUntranslatedTables.end()) {
            return true;
        }
        table = *held;
    }
    const std::wstring prefix = TablePath(table) + L"\\";
    for (std::size_t field = 0; field < kVersionFieldCount; ++field) {
        m_strings[field] = block.Text(prefix + kKeys[field]);
    }
    return true;
}

void ReadVersionStrings(const wchar_t* fileName, VersionStrings& strings)
{
    CFileVersionInfo info;
    (void)info.LoadFromFile(fileName);
    strings = {info.GetCompanyName(),     info.GetFileDescription(), info.GetFileVersion(),
               info.GetInternalName(),    info.GetLegalCopyright(),  info.GetOriginalFileName(),
               info.GetProductName(),     info.GetProductVersion(),  info.GetComments(),
               info.GetLegalTrademarks(), info.GetPrivateBuild(),    info.GetSpecialBuild()};
}

} // namespace folders
