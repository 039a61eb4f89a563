// The store of disabled registry entries.
#include "disabled/DisabledStore.h"

#include "disabled/HeldStoreText.h"
#include "disabled/StoreLock.h"
#include "win/Files.h"
#include "win/Text.h"

#include <shlobj.h>

#include <array>
#include <cstring>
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

// What a missing file means: a store not written yet, or one that cannot be reached.
DWORD MissingStoreError(const std::wstring& path)
{
    return MayBeUnwritten(path) ? 0 : ERROR_PATH_NOT_FOUND;
}

// The store as read: its text, the form to write it back in, and the fingerprint of its bytes
// (nothing when there is no file yet). The bytes themselves are let go once they are text.
struct ReadStore {
    StoreText text;
    StoreForm form;
    std::optional<Fingerprint> print;
};

std::optional<ReadStore> ReadStoreText(const std::wstring& path, DWORD& error)
{
    if (std::optional<ReadText> held = TextStillHeld(path)) {
        error = 0;
        return ReadStore{StoreText::ParseShared(std::move(held->text), held->from), held->form, held->print};
    }
    StoreBytes bytes;
    error = ReadStoreFile(path, bytes);
    if (win::IsMissingFileError(error)) {
        error = MissingStoreError(path);
        return error == 0 ? std::optional<ReadStore>(ReadStore{}) : std::nullopt;
    }
    if (error != 0) {
        return std::nullopt;
    }
    const Fingerprint print = FingerprintOf(bytes.Bytes());
    DecodedStore decoded = DecodeStore(std::move(bytes));
    ReadStore read{StoreText::Parse(std::move(decoded.text), decoded.from), {decoded.encoding, decoded.exact}, print};
    RememberReadText(path, ReadText{read.text.Buffer(), decoded.from, read.form, print});
    return read;
}

// The fingerprint of the file as it is now, nothing when there is none; read a piece at a time.
DWORD ReadFingerprint(const std::wstring& path, std::optional<Fingerprint>& print)
{
    Fingerprint now;
    DWORD error = FingerprintOfFile(path, now);
    if (win::IsMissingFileError(error)) {
        print.reset();
        return MissingStoreError(path);
    }
    print = now;
    return error;
}

// A section's lines with the registry type each would be written back as.
locations::NameDataList WithStoredTypes(locations::NameDataList pairs)
{
    for (locations::NameData& pair : pairs) {
        pair.type = RegistryTypeForStoredCommand(pair.data);
    }
    return pairs;
}

locations::NameDataList SectionWithTypes(const StoreText& text, std::wstring_view section)
{
    return WithStoredTypes(text.ReadSection(section));
}

} // namespace

// Only read: the text is not kept twice as a loaded store keeps it.
locations::NameDataList ReadDisabledSection(const std::wstring& storePath, const std::wstring& section)
{
    DWORD error = 0;
    const auto read = ReadStoreText(storePath, error);
    return read ? SectionWithTypes(read->text, section) : locations::NameDataList{};
}

std::optional<std::vector<bool>> ScanStoreForLines(const std::wstring& path, std::wstring_view section,
                                                   const std::vector<std::wstring_view>& names)
{
    win::FileReader start;
    if (const DWORD error = start.Open(path); error != 0) {
        return win::IsMissingFileError(error) && MissingStoreError(path) == 0
                   ? std::optional<std::vector<bool>>(std::vector<bool>(names.size(), false))
                   : std::nullopt;
    }
    if (start.Next() != 0xFF || start.Next() != 0xFE) {
        return std::nullopt;
    }
    SectionNamesScan scan(section, names);
    std::wstring units;
    std::string odd;  // a byte of a unit whose other byte is in the next piece
    bool mark = true;
    const DWORD error = win::ReadFileInChunks(path, [&](std::string_view bytes) {
        if (bytes.empty()) {
            return;
        }
        if (!odd.empty()) {
            odd += bytes.front();
            bytes.remove_prefix(1);
            units.assign(1, static_cast<wchar_t>(static_cast<unsigned char>(odd[0]) |
                                                 static_cast<unsigned char>(odd[1]) << 8));
            odd.clear();
        } else {
            units.clear();
        }
        const size_t whole = bytes.size() / 2;
        const size_t from = units.size();
        units.resize(from + whole);
        std::memcpy(units.data() + from, bytes.data(), whole * sizeof(wchar_t));
        odd.assign(bytes.substr(2 * whole));  // a last odd byte of the file is no unit (DecodeStore)
        std::wstring_view piece(units);
        if (mark && !piece.empty()) {
            piece.remove_prefix(1);
            mark = false;
        }
        scan.Add(piece);
    });
    if (error != 0) {
        return std::nullopt;
    }
    return scan.End();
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

DisabledStore::DisabledStore(std::wstring path, StoreText text, std::optional<Fingerprint> print, StoreForm form)
    : m_path(std::move(path)), m_form(form), m_diskPrint(print), m_current(std::move(text))
{
}

std::optional<DisabledStore> DisabledStore::Load(const std::wstring& path, DWORD& error)
{
    std::optional<ReadStore> read = ReadStoreText(path, error);
    if (!read) {
        return std::nullopt;
    }
    return DisabledStore(path, std::move(read->text), read->print, read->form);
}

std::optional<DisabledStore> DisabledStore::AgainIfUnchanged(DWORD& error) const
{
    std::optional<Fingerprint> now;
    error = ReadFingerprint(m_path, now);
    // Once committed, the text as loaded is no longer the file's, and a copy must know that text
    // (RestoreEntry): only a copy never written stands for a read.
    if (error != 0 || now != m_diskPrint || m_committed) {
        return std::nullopt;
    }
    return DisabledStore(m_path, m_unsaved ? m_current.Original() : m_current, m_diskPrint, m_form);
}

locations::NameDataList DisabledStore::ReadSection(std::wstring_view section) const
{
    return SectionWithTypes(m_current, section);
}

size_t DisabledStore::ForEachInSection(std::wstring_view section, const LineVisit& visit) const
{
    return ForEachInSectionPart(section, 0, static_cast<size_t>(-1), visit);
}

size_t DisabledStore::ForEachInSectionPart(std::wstring_view section, size_t first, size_t end,
                                           const LineVisit& visit) const
{
    return m_current.ForEachPairIn(section, first, end, [&visit](std::wstring_view name, std::wstring_view command) {
        visit(name, command, RegistryTypeForStoredCommand(command));
    });
}

std::vector<bool> DisabledStore::HasLines(std::wstring_view section,
                                         const std::vector<std::wstring_view>& names) const
{
    return m_current.HasLines(section, names);
}

locations::NameDataList DisabledStore::LinesNamed(std::wstring_view section,
                                                 const std::vector<std::wstring_view>& names) const
{
    return WithStoredTypes(m_current.LinesNamed(section, names));
}

std::optional<std::wstring> DisabledStore::Find(std::wstring_view section, std::wstring_view name) const
{
    return m_current.Find(section, name);
}

StoreRefusal DisabledStore::Set(std::wstring_view section, std::wstring_view name, std::wstring_view command)
{
    const StoreRefusal refusal = CheckStorable(name, command, REG_SZ);
    if (refusal == StoreRefusal::None) {
        const bool edited = m_current.Set(section, name, command);
        m_changed = edited || m_changed;
        m_unsaved = edited || m_unsaved;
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
    const bool edited = m_current.Remove(section, name);
    m_changed = edited || m_changed;
    m_unsaved = edited || m_unsaved;
    return RemoveOutcome::Removed;
}

// The loaded text's lines are found again only here, on the way back from a failure: the
// buffer as read is shared by every copy, and edits never change it.
void DisabledStore::RestoreEntry(std::wstring_view section, std::wstring_view name, const DisabledStore& loaded)
{
    if (!loaded.m_originalText) {
        loaded.m_originalText = loaded.m_current.Original();
    }
    const bool edited = m_current.Restore(*loaded.m_originalText, section, name);
    m_changed = edited || m_changed;
    m_unsaved = edited || m_unsaved;
}

// The one file replacement of the program, checking before each try of the swap (a try may
// wait for a reader) that the file is still as this copy knows it.
DisabledStore::CommitResult DisabledStore::CommitIfUnchanged()
{
    StoreForm form = m_form;
    const std::vector<std::wstring_view> pieces = m_current.Pieces();
    FingerprintMaker written;
    const auto write = [&](const win::WritePiece& writePiece) {
        written = FingerprintMaker{};
        return WriteLike(pieces, form, [&](std::string_view bytes) {
            written.Add(bytes);
            return writePiece(bytes);
        });
    };
    CommitResult result;
    const auto unchanged = [&]() -> DWORD {
        std::optional<Fingerprint> now;
        const DWORD readError = ReadFingerprint(m_path, now);
        result.changedMeanwhile = readError == 0 && now != m_diskPrint;
        return readError != 0 ? readError : result.changedMeanwhile ? ERROR_CANCELLED : 0;
    };
    result.error = win::ReplaceFileInPieces(m_path, write, kStoreLockWaitMs, unchanged);
    if (result.changedMeanwhile) {
        result.error = 0;
    }
    if (result.Ok()) {
        m_diskPrint = written.Result();
        m_form = form;
        m_unsaved = false;
        m_committed = true;
    }
    return result;
}

} // namespace disabled
