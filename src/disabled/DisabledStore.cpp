// The store of disabled registry entries.
#include "disabled/DisabledStore.h"

#include "disabled/StoreLock.h"
#include "win/Files.h"
#include "win/Text.h"

#include <shlobj.h>

#include <array>
#include <utility>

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
constexpr std::array<StoreRule, 7> kStoreRules{{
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
    // A quoted form would not do: the platform's INI reader takes quotes off the data and ours
    // (and every earlier version of the program) keeps them, so one line would mean two commands.
    {StoreRefusal::CommandHasOuterWhiteSpace, [](const Candidate& c) { return HasOuterWhiteSpace(c.command); },
     L"its command begins or ends with white space, which the store would not keep"},
}};

} // namespace

std::optional<std::wstring> GetDisabledStoreFolder()
{
    const auto appData = win::FileSystem().KnownFolder(FOLDERID_RoamingAppData);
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

std::wstring ParentFolder(std::wstring_view path)
{
    while (!path.empty() && (path.back() == L'/' || path.back() == L'\\')) {
        path.remove_suffix(1);
    }
    const size_t slash = path.find_last_of(L"/\\");
    return std::wstring(path.substr(0, slash == std::wstring_view::npos ? 0 : slash + 1));
}

// A store that was never written lives in a folder that may not be made yet, but inside one
// that is there: without it (a drive that is gone, a profile that is not mounted) the entries
// disabled there cannot be read, which is not the same as there being none.
bool MayBeUnwritten(const std::wstring& path)
{
    const std::wstring folder = ParentFolder(path);
    return win::IsDirectory(folder) || win::IsDirectory(ParentFolder(folder));
}

// The store file's bytes; nothing when there is no file yet (error 0) or it cannot be read.
std::optional<std::string> ReadStoreBytes(const std::wstring& path, DWORD& error)
{
    std::string bytes;
    error = win::ReadWholeFile(path, bytes);
    if (win::IsMissingFileError(error)) {
        error = MayBeUnwritten(path) ? 0 : ERROR_PATH_NOT_FOUND;
        return std::nullopt;
    }
    if (error != 0) {
        return std::nullopt;
    }
    return bytes;
}

// The store file's text; an empty text when there is no file yet, nothing when it cannot be read.
std::optional<StoreText> ReadStoreText(const std::wstring& path, DWORD& error)
{
    const auto bytes = ReadStoreBytes(path, error);
    if (error != 0) {
        return std::nullopt;
    }
    return StoreText::Parse(DecodeStoreBytes(bytes ? *bytes : std::string()));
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

DWORD RegistryTypeForStoredCommand(std::wstring_view command)
{
    return locations::HoldsEnvironmentReference(command) ? REG_EXPAND_SZ : REG_SZ;
}

namespace {

// The text and form of bytes as read; the decoded characters are let go once they are lines.
StoreText ParseStoreBytes(const std::optional<std::string>& bytes, StoreForm& form)
{
    DecodedStore decoded = DecodeStore(bytes ? *bytes : std::string());
    form = {decoded.encoding, decoded.exact};
    return StoreText::Parse(std::exchange(decoded.text, {}));
}

} // namespace

DisabledStore::DisabledStore(std::wstring path, StoreText text, std::shared_ptr<const std::optional<std::string>> bytes,
                             StoreForm form)
    : m_path(std::move(path)), m_form(form), m_loadedBytes(bytes), m_diskBytes(std::move(bytes)),
      m_current(std::move(text))
{
}

std::optional<DisabledStore> DisabledStore::Load(const std::wstring& path, DWORD& error)
{
    auto bytes = ReadStoreBytes(path, error);
    if (error != 0) {
        return std::nullopt;
    }
    StoreForm form;
    StoreText text = ParseStoreBytes(bytes, form);
    return DisabledStore(path, std::move(text), std::make_shared<const std::optional<std::string>>(std::move(bytes)),
                         form);
}

locations::NameDataList DisabledStore::ReadSection(std::wstring_view section) const
{
    return SectionWithTypes(m_current, section);
}

std::optional<std::wstring> DisabledStore::Find(std::wstring_view section, std::wstring_view name) const
{
    return m_current.Find(section, name);
}

StoreRefusal DisabledStore::Set(std::wstring_view section, std::wstring_view name, std::wstring_view command)
{
    const StoreRefusal refusal = CheckStorable(name, command, REG_SZ);
    if (refusal == StoreRefusal::None) {
        m_changed = m_current.Set(section, name, command) || m_changed;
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
    if (*stored != command) {
        return RemoveOutcome::HoldsOtherCommand;
    }
    m_changed = m_current.Remove(section, name) || m_changed;
    return RemoveOutcome::Removed;
}

// The loaded text is parsed again only here, on the way back from a failure: a store of many
// megabytes is not kept twice in memory for it.
void DisabledStore::RestoreEntry(std::wstring_view section, std::wstring_view name, const DisabledStore& loaded)
{
    if (!loaded.m_originalText) {
        StoreForm form;
        loaded.m_originalText = ParseStoreBytes(*loaded.m_loadedBytes, form);
    }
    m_changed = m_current.Restore(*loaded.m_originalText, section, name) || m_changed;
}

// The one file replacement of the program, checking before each try of the swap (a try may
// wait for a reader) that the file is still as this copy knows it.
DisabledStore::CommitResult DisabledStore::CommitIfUnchanged()
{
    StoreForm form = m_form;
    std::string bytes = EncodeLike(m_current.Text(), form);
    CommitResult result;
    const auto unchanged = [&]() -> DWORD {
        DWORD readError = 0;
        const std::optional<std::string> now = ReadStoreBytes(m_path, readError);
        result.changedMeanwhile = readError == 0 && now != *m_diskBytes;
        return readError != 0 ? readError : result.changedMeanwhile ? ERROR_CANCELLED : 0;
    };
    result.error = win::ReplaceWholeFile(m_path, bytes, kStoreLockWaitMs, unchanged);
    if (result.changedMeanwhile) {
        result.error = 0;
    }
    if (result.Ok()) {
        m_diskBytes = std::make_shared<const std::optional<std::string>>(std::move(bytes));
        m_form = form;
    }
    return result;
}

} // namespace disabled
