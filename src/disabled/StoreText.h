// The text of the store file as lines, edited line by line (its encodings: StoreEncoding.h).
#pragma once

#include "disabled/StoreEncoding.h"
#include "locations/RegistryReader.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace disabled {

// Every line keeps its own text and line ending, so lines that no edit touches are written
// back exactly as they were read (comments, blank lines, unknown sections, duplicates).
// Section and entry names are matched without regard to case. A section may appear under
// several headers; it is then all of them, in file order.
class StoreText {
public:
    struct Line {
        std::wstring text;
        std::wstring ending;  // "\r\n", "\n", or empty for a last line without one
        bool operator==(const Line&) const = default;
    };

    [[nodiscard]] static StoreText Parse(std::wstring_view text);
    [[nodiscard]] std::wstring Text() const;

    // One pair per name=data line, in file order; of two lines with the same name only the
    // first; lines without "=" are skipped. Name and data are trimmed of white space.
    [[nodiscard]] locations::NameDataList ReadSection(std::wstring_view section) const;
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

    bool operator==(const StoreText& other) const { return m_lines == other.m_lines; }

private:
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

    [[nodiscard]] Index& Lookup() const;
    [[nodiscard]] std::optional<size_t> ScanFor(std::wstring_view section, std::wstring_view name) const;
    [[nodiscard]] std::optional<size_t> ScanEndOf(std::wstring_view section) const;
    static void UpdateIndexForInsert(Index& index, size_t at, const std::wstring& text,
                                     const std::wstring& foldedSection);
    [[nodiscard]] std::optional<size_t> FindLine(std::wstring_view section, std::wstring_view name) const;
    [[nodiscard]] size_t EndOfSection(std::wstring_view section);
    void InsertLine(size_t at, std::wstring text, const std::wstring& foldedSection);
    void EraseLine(size_t at, const std::wstring& foldedSection);

    std::vector<Line> m_lines;
    static constexpr int kScansBeforeIndex = 8;
    mutable std::optional<Index> m_index;
    mutable int m_scans = 0;
};


} // namespace disabled
