// The store of disabled registry entries: one INI section per registry location, one
// name=command line per entry, in "DisabledEntries_Reg.ini" below the user's roaming
// application data. Read and written by our own code and replaced atomically, so a crash
// never leaves a torn store.
#pragma once

#include "disabled/StoreBytes.h"
#include "disabled/StoreText.h"
#include "locations/RegistryReader.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace disabled {

inline constexpr wchar_t kStoreFolderName[] = L"/NoltStartupManager/";
inline constexpr wchar_t kStoreFileName[] = L"DisabledEntries_Reg.ini";
// Beside the store: what the program last showed of every entry (entries/LastSeen).
inline constexpr wchar_t kLastSeenFileName[] = L"LastSeen.json";

// The application-data folder with "/" for "\", then "/NoltStartupManager/"; nullopt when the
// shell gives no application-data folder (the store then cannot exist).
[[nodiscard]] std::optional<std::wstring> GetDisabledStoreFolder();
// The store folder followed by "DisabledEntries_Reg.ini"; nullopt as above. Creates nothing.
[[nodiscard]] std::optional<std::wstring> GetDisabledStorePath();
// Creates the store folder when it is not a folder yet. Returns 0 when it is there.
[[nodiscard]] DWORD EnsureDisabledStoreFolder(const std::wstring& folder);

// The stored lines of one section, in file order, each with the registry type it would come
// back as; empty when the store, its folder or the section is missing or cannot be read.
[[nodiscard]] locations::NameDataList ReadDisabledSection(const std::wstring& storePath, const std::wstring& section);

// Of `names`, those that have a line in the section of the store at `path`, read a piece at a time
// and none of it kept (SectionNamesScan); a missing store has none. Only for a store in the
// program's own form, UTF-16LE with its mark: nothing for another form or when the file cannot
// be read, and the caller loads the store instead.
[[nodiscard]] std::optional<std::vector<bool>> ScanStoreForLines(const std::wstring& path, std::wstring_view section,
                                                                 const std::vector<std::wstring_view>& names);

// Why an entry cannot be stored without changing what it is or what the store means.
enum class StoreRefusal {
    None,
    NotAString,                     // the registry type is not REG_SZ or REG_EXPAND_SZ
    NameHoldsLineBreakOrZero,       // it could forge another line or section
    CommandHoldsLineBreakOrZero,
    NameHoldsEquals,                // it would read back cut at its "="
    NameBeginsWithCommentOrSection, // ";" or "[" would turn the line into a comment or a header
    NameHasOuterWhiteSpace,         // lost when the line is read back
    CommandHasOuterWhiteSpace,      // lost as well: every reader of INI lines trims the data
};

[[nodiscard]] StoreRefusal CheckStorable(std::wstring_view name, std::wstring_view command, DWORD registryType);
// The reason for the user, as a phrase: "its name contains \"=\"".
[[nodiscard]] const wchar_t* RefusalReason(StoreRefusal refusal);
// The type a stored command goes back into the registry as: REG_EXPAND_SZ when it holds an
// environment reference (%NAME%), otherwise REG_SZ.
[[nodiscard]] DWORD RegistryTypeForStoredCommand(std::wstring_view command);

enum class RemoveOutcome {
    Removed,
    Missing,            // no line of that name (removed meanwhile)
    HoldsOtherCommand,  // the line of that name holds another command; it stays
};

// One loaded copy of the store, edited in memory and put in place by CommitIfUnchanged: the new file
// is written beside the store, flushed, and swapped in, so the store on disk is always either
// the old or the new one. The content as loaded stays available (RestoreEntry) to put things
// back after a later step fails; commits do not change it.
class DisabledStore {
public:
    // The store as it is on disk now; a missing file or store folder loads as an empty store.
    // nullopt, with the system's error code in `error`, when the file is there but cannot be
    // read (nothing may then be written over it), or when not even the folder above the store's
    // folder is there (ERROR_PATH_NOT_FOUND: a drive that is gone).
    [[nodiscard]] static std::optional<DisabledStore> Load(const std::wstring& path, DWORD& error);

    [[nodiscard]] const std::wstring& Path() const noexcept { return m_path; }
    // This copy as loaded (its edits left out), while the file on disk is still the one it was
    // loaded from; nullopt when the file changed since, when this copy was committed, or when
    // the file cannot be read (then with the error). Reads the file's fingerprint, a piece at a
    // time, and parses nothing.
    [[nodiscard]] std::optional<DisabledStore> AgainIfUnchanged(DWORD& error) const;

    [[nodiscard]] locations::NameDataList ReadSection(std::wstring_view section) const;
    // The text as read (StoreText::Buffer): the views ForEachInSection hands over of lines no
    // edit touched are parts of it.
    [[nodiscard]] const std::shared_ptr<const StoreChars>& Buffer() const noexcept { return m_current.Buffer(); }
    // The lines of ReadSection handed over as views into the store's text, valid during the
    // call, each with its type: nothing copied. Returns how many were handed over.
    using LineVisit = std::function<void(std::wstring_view name, std::wstring_view command, DWORD type)>;
    size_t ForEachInSection(std::wstring_view section, const LineVisit& visit) const;
    // The lines numbered [first, end) of those (StoreText::ForEachPairIn); how many were handed over.
    size_t ForEachInSectionPart(std::wstring_view section, size_t first, size_t end, const LineVisit& visit) const;
    [[nodiscard]] StoreText::Extent SectionExtent(std::wstring_view section) const
    {
        return m_current.PairsExtent(section);
    }
    [[nodiscard]] size_t LinesUnder(std::wstring_view section) const { return m_current.LinesUnder(section); }
    // The first line of each name asked, with its type, in the order asked (StoreText::LinesNamed).
    [[nodiscard]] locations::NameDataList LinesNamed(std::wstring_view section,
                                                     const std::vector<std::wstring_view>& names) const;
    // The command of the first line of that name.
    [[nodiscard]] std::optional<std::wstring> Find(std::wstring_view section, std::wstring_view name) const;
    // Of `names`, those that have a line in the section (StoreText::HasLines).
    [[nodiscard]] std::vector<bool> HasLines(std::wstring_view section,
                                             const std::vector<std::wstring_view>& names) const;

    // Stores name=command exactly: a line of that name is replaced in place,
    // a new one goes at the end of its section. Nothing changes when it is refused.
    [[nodiscard]] StoreRefusal Set(std::wstring_view section, std::wstring_view name, std::wstring_view command);
    // Removes the line of that name only while it still holds `command`.
    RemoveOutcome RemoveIfHolds(std::wstring_view section, std::wstring_view name, std::wstring_view command);
    // The line of that name back as it was when `loaded` (this store or an earlier copy) was
    // loaded, byte for byte: its old line, or no line at all.
    void RestoreEntry(std::wstring_view section, std::wstring_view name, const DisabledStore& loaded);
    // Whether an edit changed the text since it was loaded.
    [[nodiscard]] bool Changed() const noexcept { return m_changed; }

    struct CommitResult {
        DWORD error = 0;
        bool changedMeanwhile = false;  // nothing was written: the file is not as loaded
        [[nodiscard]] bool Ok() const noexcept { return error == 0 && !changedMeanwhile; }
    };
    // Writes the content in place of the file, in the file's own encoding while every
    // character fits it, else as UTF-16LE with a byte-order mark; on failure the file on disk
    // is as it was. Only while the file on disk is still the one this copy was loaded from (or
    // last committed as), checked after the new file is written, before each try of the swap.
    // Windows of ours hold the store's lock while they write; this catches a hand edit. A swap
    // refused because another program holds the file open is tried again for up to the
    // lock's wait, then fails with ERROR_SHARING_VIOLATION.
    [[nodiscard]] CommitResult CommitIfUnchanged();

private:
    DisabledStore(std::wstring path, StoreText text, std::optional<Fingerprint> print, StoreForm form);

    std::wstring m_path;
    StoreForm m_form;
    // The file on disk as this copy knows it (loaded, or last committed); nothing when it was
    // missing. A fingerprint, not the bytes: a store of many megabytes is held once, as text.
    std::optional<Fingerprint> m_diskPrint;
    mutable std::optional<StoreText> m_originalText;  // the text as loaded, its lines found again when first needed
    StoreText m_current;
    bool m_changed = false;
    bool m_unsaved = false;  // edited since the last commit (or the load)
    bool m_committed = false;
};

} // namespace disabled
