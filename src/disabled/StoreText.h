// The text of the store file as lines, edited line by line (its encodings: StoreEncoding.h).
#pragma once

#include "disabled/StoreChars.h"
#include "disabled/StoreEncoding.h"
#include "locations/RegistryReader.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace disabled {

// Which of some names have a line in one section of a text given a piece at a time, as
// StoreText::HasLines finds them in a text held whole: the lines are cut as Parse cuts them, and
// none is kept. A store far larger than the few names asked about is never held.
class SectionNamesScan {
public:
    SectionNamesScan(std::wstring_view section, const std::vector<std::wstring_view>& names);
    ~SectionNamesScan();
    SectionNamesScan(const SectionNamesScan&) = delete;
    SectionNamesScan& operator=(const SectionNamesScan&) = delete;

    // The text's next characters; a piece may end inside a line.
    void Add(std::wstring_view piece);
    // After the last piece: for each name, whether it has a line there.
    [[nodiscard]] std::vector<bool> End();

private:
    void TakeLine(std::wstring_view line);
    struct Names;
    std::unique_ptr<Names> m_names;
    std::wstring m_section;
    std::wstring m_partLine;  // the last piece's line that has not ended yet
    bool m_inside = false;
};

// Every line keeps its own text and line ending, so lines that no edit touches are written
// back exactly as they were read (comments, blank lines, unknown sections, duplicates).
// Section and entry names are matched without regard to case. A section may appear under
// several headers; it is then all of them, in file order.
//
// The text as read stays in one buffer, shared by every copy, and each line is a place in it:
// a store of a million lines costs the buffer and sixteen bytes a line, not a heap block each.
// An edited or added line lives in a buffer of the copy's own.
class StoreText {
public:
    // The text from `from` on; the buffer is kept, not copied.
    [[nodiscard]] static StoreText Parse(std::wstring text, size_t from = 0);
    [[nodiscard]] static StoreText Parse(StoreChars text, size_t from = 0);
    // The same over a buffer held elsewhere too, which is shared, not copied.
    [[nodiscard]] static StoreText ParseShared(std::shared_ptr<const StoreChars> text, size_t from);
    [[nodiscard]] std::wstring Text() const;
    // The text in pieces that join to Text(), neighbouring untouched lines in one piece: what a
    // writer encodes, without the whole text made once more.
    [[nodiscard]] std::vector<std::wstring_view> Pieces() const;
    // The text as it was parsed, before any edit.
    [[nodiscard]] StoreText Original() const;
    // The buffer it was parsed from, which no edit changes: a reader may keep parts of its
    // untouched lines after every copy is gone.
    [[nodiscard]] const std::shared_ptr<const StoreChars>& Buffer() const noexcept { return m_text; }

    // One pair per name=data line, in file order; of two lines with the same name only the
    // first; lines without "=" are skipped. Name and data are trimmed of white space.
    [[nodiscard]] locations::NameDataList ReadSection(std::wstring_view section) const;
    // The same pairs handed over in file order as views into the text, valid during the call:
    // a section of half a million lines is never copied. Returns how many were handed over.
    using PairVisit = std::function<void(std::wstring_view name, std::wstring_view data)>;
    size_t ForEachPair(std::wstring_view section, const PairVisit& visit) const;
    // Of those pairs, the ones numbered [first, end). Once the section's pairs were sorted out
    // (PairsExtent), several threads may each walk a share of them at once.
    size_t ForEachPairIn(std::wstring_view section, size_t first, size_t end, const PairVisit& visit) const;
    // How many pairs ForEachPair would hand over, and the characters of their lines, without a
    // walk of them once they were sorted out.
    struct Extent {
        size_t pairs = 0;
        size_t characters = 0;
    };
    [[nodiscard]] Extent PairsExtent(std::wstring_view section) const;
    // The lines below the section's headers, entries or not: at least its pairs, found without
    // looking at any line of it.
    [[nodiscard]] size_t LinesUnder(std::wstring_view section) const;
    // Of `names`, those that have a line in the section, in one pass over it.
    [[nodiscard]] std::vector<bool> HasLines(std::wstring_view section, const std::vector<std::wstring_view>& names) const;
    // The first line of each name asked, name and data as ReadSection gives them, in the order
    // asked, in one pass over the section: a name without a line is left out, and so is a name
    // asked again under another spelling.
    [[nodiscard]] locations::NameDataList LinesNamed(std::wstring_view section,
                                                     const std::vector<std::wstring_view>& names) const;
    // The data of the first line of that name.
    [[nodiscard]] std::optional<std::wstring> Find(std::wstring_view section, std::wstring_view name) const;
    // Replaces the data of the first line of that name in place (the line keeps its spelling
    // of the name), or appends name=data after the last line of the section, adding the
    // section at the end of the file when it is missing. False when the text stays as it was.
    bool Set(std::wstring_view section, std::wstring_view name, std::wstring_view data);
    // Removes the first line of that name; false when there is none. The header stays.
    bool Remove(std::wstring_view section, std::wstring_view name);
    // The first line of that name as it stands in `original`, or no such line when it has none.
    // False when the text stays as it was.
    bool Restore(const StoreText& original, std::wstring_view section, std::wstring_view name);

    bool operator==(const StoreText& other) const { return Text() == other.Text(); }

private:
    enum class Ending : std::uint8_t { None, Lf, CrLf };
    struct Place {
        size_t start = 0;
        std::uint32_t length = 0;
        Ending ending = Ending::None;
        bool own = false;  // in m_own, not in the shared buffer
    };

    // Where each entry and each section's end stand, so that finding a line costs no scan of
    // the file. An inserted or removed line still renumbers the index (one pass over it per
    // edit). Built once a few look-ups have scanned the lines (a scan allocates nothing, so a
    // command of one or two entries in a store of a million lines never pays for an index),
    // and kept up to date by every edit from then on.
    struct Index {
        // Folded section and name -> the entry lines of that name, in file order.
        std::unordered_map<std::wstring, std::vector<size_t>> entries;
        // Folded section -> the position after its last line that is not blank.
        std::unordered_map<std::wstring, size_t> ends;
    };

    [[nodiscard]] std::wstring_view TextOf(size_t line) const noexcept;
    [[nodiscard]] std::wstring_view EndingOf(size_t line) const noexcept;
    [[nodiscard]] Place Own(std::wstring_view text, Ending ending);
    void SetText(size_t line, std::wstring_view text);
    [[nodiscard]] Index& Lookup() const;
    // For each name asked, the first line of the section of that name.
    [[nodiscard]] std::vector<std::optional<size_t>> FirstLinesNamed(std::wstring_view section,
                                                                     const std::vector<std::wstring_view>& names) const;
    [[nodiscard]] std::optional<size_t> ScanFor(std::wstring_view section, std::wstring_view name) const;
    [[nodiscard]] std::optional<size_t> ScanEndOf(std::wstring_view section) const;
    static void UpdateIndexForInsert(Index& index, size_t at, std::wstring_view text,
                                     const std::wstring& foldedSection);
    [[nodiscard]] std::optional<size_t> FindLine(std::wstring_view section, std::wstring_view name) const;
    [[nodiscard]] size_t EndOfSection(std::wstring_view section);
    void InsertLine(size_t at, std::wstring_view text, const std::wstring& foldedSection);
    void EraseLine(size_t at, const std::wstring& foldedSection);
    template <class Visit>
    void VisitEntries(std::wstring_view section, Visit visit) const;
    [[nodiscard]] const std::vector<size_t>& PairLines(std::wstring_view section) const;
    // The lines below each header, in file order: a section is read without looking at the
    // lines of the others. Dropped by every edit, with m_lastPairs.
    struct SectionSpan {
        size_t header = 0;  // its line: a copy's own lines are in a buffer of its own
        size_t first = 0;
        size_t end = 0;
    };
    [[nodiscard]] const std::vector<SectionSpan>& Spans() const;
    // A header met at line `header`: the span before it ends there, its own runs to `lineCount`.
    static void AddSpan(std::vector<SectionSpan>& spans, size_t header, size_t lineCount);
    [[nodiscard]] bool SpanIs(const SectionSpan& span, std::wstring_view section) const;
    void Edited();

    std::shared_ptr<const StoreChars> m_text = std::make_shared<const StoreChars>();
    size_t m_from = 0;
    std::wstring m_own;
    std::vector<Place, win::PresentAllocator<Place>> m_lines;
    static constexpr int kScansBeforeIndex = 8;
    mutable std::optional<Index> m_index;
    // The lines of the section whose pairs were asked for last, each name's first alone: a
    // reader that walks one section a few times (its size, its names, its rows) sorts out the
    // duplicates once. Dropped by every edit.
    struct SectionPairs {
        std::wstring section;
        std::vector<size_t> lines;
    };
    mutable std::optional<SectionPairs> m_lastPairs;
    mutable std::optional<std::vector<SectionSpan>> m_spans;
    mutable int m_scans = 0;
};


} // namespace disabled
