// The store of disabled registry entries.
#include "disabled/DisabledStore.h"

#include "win/Files.h"
#include "win/Text.h"

#include <shlobj.h>

#include <array>

namespace disabled {

namespace {

bool HoldsLineBreakOrZero(std::wstring_view text)
{
    return text.find_first_of(std::wstring_view(L"\r\n\0", 3)) != std::wstring_view::npos;
}

bool HasOuterWhiteSpace(std::wstring_view text)
{
    return !text.empty() && (win::IsBlank(text.front()) || win::IsBlank(text.back()));
}

struct Candidate {
    std::wstring_view name;
    std::wstring_view command;
    DWORD type;
};

struct StoreRule {
    StoreRefusal refusal;
    bool (*breaks)(const Candidate&);
    const wchar_t* reason;
};

// In the order they are checked: the first rule an entry breaks is the one it is told.
constexpr std::array<StoreRule, 6> kStoreRules{{
    {StoreRefusal::NotAString,
     [](const Candidate& c) { return !locations::IsStringType(c.type); },
     L"its registry type is not a string type, which the store cannot bring back"},
    {StoreRefusal::NameHoldsLineBreakOrZero, [](const Candidate& c) { return HoldsLineBreakOrZero(c.name); },
     L"its name holds a line break or a zero character"},
    {StoreRefusal::CommandHoldsLineBreakOrZero, [](const Candidate& c) { return HoldsLineBreakOrZero(c.command); },
     L"its command holds a line break or a zero character"},
    {StoreRefusal::NameHoldsEquals, [](const Candidate& c) { return c.name.find(L'=') != std::wstring_view::npos; },
     L"its name contains \"=\""},
    {StoreRefusal::NameBeginsWithCommentOrSection,
     [](const Candidate& c) { return !c.name.empty() && (c.name.front() == L';' || c.name.front() == L'['); },
     L"its name begins with \";\" or \"[\""},
    {StoreRefusal::NameHasOuterWhiteSpace, [](const Candidate& c) { return HasOuterWhiteSpace(c.name); },
     L"its name begins or ends with white space"},
}};

} // namespace

std::optional<std::wstring> GetDisabledStoreFolder()
{
    const auto appData = win::FileSystem().SpecialFolder(CSIDL_APPDATA);
    if (!appData) {
        return std::nullopt;
    }
    return win::ReplaceAll(*appData, L"\\", L"/") + kStoreFolderName;
}

std::optional<std::wstring> GetDisabledStorePath()
{
    auto folder = GetDisabledStoreFolder();
    if (!folder) {
        return std::nullopt;
    }
    return *folder + kStoreFileName;
}

DWORD EnsureDisabledStoreFolder(const std::wstring& folder)
{
    if (win::IsDirectory(folder)) {
        return 0;
    }
    return win::FileSystem().CreateFolder(folder);
}

namespace {

// The store file's text; an empty text when there is no file yet, nothing when it cannot be read.
std::optional<StoreText> ReadStoreText(const std::wstring& path, DWORD& error)
{
    std::string bytes;
    error = win::ReadWholeFile(path, bytes);
    if (win::IsMissingFileError(error)) {
        error = 0;
    }
    if (error != 0) {
        return std::nullopt;
    }
    return StoreText::Parse(DecodeStoreBytes(bytes));
}

// A section's lines with the registry type each would be written back as.
locations::NameDataList SectionWithTypes(const StoreText& text, std::wstring_view section)
{
    locations::NameDataList pairs = text.ReadSection(section);
    for (locations::NameData& pair : pairs) {
        pair.type = RegistryTypeForStoredCommand(pair.data);
    }
    return pairs;
}

} // namespace

// Only read: the text is not kept twice as a loaded store keeps it.
locations::NameDataList ReadDisabledSection(const std::wstring& storePath, const std::wstring& section)
{
    DWORD error = 0;
    const auto text = ReadStoreText(storePath, error);
    return text ? SectionWithTypes(*text, section) : locations::NameDataList{};
}

StoreRefusal CheckStorable(std::wstring_view name, std::wstring_view command, DWORD registryType)
{
    const Candidate candidate{name, command, registryType};
    for (const StoreRule& rule : kStoreRules) {
        if (rule.breaks(candidate)) {
            return rule.refusal;
        }
    }
    return StoreRefusal::None;
}

const wchar_t* RefusalReason(StoreRefusal refusal)
{
    for (const StoreRule& rule : kStoreRules) {
        if (rule.refusal == refusal) {
            return rule.reason;
        }
    }
    return L"";
}

std::wstring StoredCommand(std::wstring_view command)
{
    return win::Trim(command);
}

DWORD RegistryTypeForStoredCommand(std::wstring_view command)
{
    return locations::HoldsEnvironmentReference(command) ? REG_EXPAND_SZ : REG_SZ;
}

DisabledStore::DisabledStore(std::wstring path, StoreText text)
    : m_path(std::move(path)), m_original(text), m_current(std::move(text))
{
}

std::optional<DisabledStore> DisabledStore::Load(const std::wstring& path, DWORD& error)
{
    auto text = ReadStoreText(path, error);
    if (!text) {
        return std::nullopt;
    }
    return DisabledStore(path, std::move(*text));
}

locations::NameDataList DisabledStore::ReadSection(std::wstring_view section) const
{
    return SectionWithTypes(m_current, section);
}

std::optional<std::wstring> DisabledStore::Find(std::wstring_view section, std::wstring_view name) const
{
    return m_current.Find(section, name);
}

std::optional<std::wstring> DisabledStore::FindOriginal(std::wstring_view section, std::wstring_view name) const
{
    return m_original.Find(section, name);
}

StoreRefusal DisabledStore::Set(std::wstring_view section, std::wstring_view name, std::wstring_view command)
{
    const StoreRefusal refusal = CheckStorable(name, command, REG_SZ);
    if (refusal == StoreRefusal::None) {
        m_current.Set(section, name, StoredCommand(command));
    }
    return refusal;
}

RemoveOutcome DisabledStore::RemoveIfHolds(std::wstring_view section, std::wstring_view name,
                                           std::wstring_view command)
{
    const auto stored = m_current.Find(section, name);
    if (!stored) {
        return RemoveOutcome::Missing;
    }
    if (*stored != StoredCommand(command)) {
        return RemoveOutcome::HoldsOtherCommand;
    }
    m_current.Remove(section, name);
    return RemoveOutcome::Removed;
}

void DisabledStore::RestoreEntry(std::wstring_view section, std::wstring_view name)
{
    m_current.Restore(m_original, section, name);
}

void DisabledStore::Revert()
{
    m_current = m_original;
}

DWORD DisabledStore::Commit() const
{
    return win::ReplaceWholeFile(m_path, EncodeStoreText(m_current.Text()));
}

} // namespace disabled
