// The store file's text as lines, and its encodings.
#include "disabled/StoreText.h"

#include "win/Text.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <unordered_set>

namespace disabled {

namespace {

constexpr wchar_t kNewLineEnding[] = L"\r\n";

// Views into a line: the scans below run over every line for every edit, so they must not
// allocate.
struct Entry {
    std::wstring_view name;
    std::wstring_view data;
};

std::wstring_view SkipBlanks(std::wstring_view text)
{
    while (!text.empty() && win::IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

std::wstring_view TrimView(std::wstring_view text)
{
    text = SkipBlanks(text);
    while (!text.empty() && win::IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<std::wstring_view> HeaderName(std::wstring_view text)
{
    const std::wstring_view body = SkipBlanks(text);
    if (body.empty() || body.front() != L'[') {
        return std::nullopt;
    }
    const size_t close = body.rfind(L']');
    if (close == std::wstring_view::npos) {
        return std::nullopt;
    }
    return TrimView(body.substr(1, close - 1));
}

// Comments (";"), headers and anything that looks like one ("[" without "]") are no entries;
// nor is a line without "=", which is skipped and left as it is.
std::optional<Entry> ParseEntry(std::wstring_view text)
{
    const std::wstring_view body = SkipBlanks(text);
    const size_t equals = body.find(L'=');
    if (body.empty() || body.front() == L';' || body.front() == L'[' || equals == std::wstring_view::npos) {
        return std::nullopt;
    }
    return Entry{TrimView(body.substr(0, equals)), TrimView(body.substr(equals + 1))};
}

bool IsBlankLine(std::wstring_view text)
{
    return SkipBlanks(text).empty();
}

// As every name of the program is compared (win::EqualsNoCase).
std::wstring FoldKey(std::wstring_view text)
{
    return win::FoldCase(text);
}

// One allocation a key: the index holds one for every line of a store of any size.
std::wstring EntryKey(const std::wstring& foldedSection, std::wstring_view name)
{
    std::wstring key;
    key.reserve(foldedSection.size() + 1 + name.size());
    key += foldedSection;
    key += L'\n';
    key += FoldKey(name);
    return key;
}

// Calls visit(entry) for each entry line of the section, in file order. Sections and names
// match as the index matches them (FoldKey), so what is read is what Find finds.
template <class Visit>
void VisitEntries(const std::vector<StoreText::Line>& lines, std::wstring_view section, Visit visit)
{
    const std::wstring folded = FoldKey(section);
    bool inside = false;
    for (const StoreText::Line& line : lines) {
        if (const auto header = HeaderName(line.text)) {
            inside = FoldKey(*header) == folded;
        } else if (const auto entry = ParseEntry(line.text); inside && entry) {
            visit(*entry);
        }
    }
}

} // namespace

StoreText StoreText::Parse(std::wstring_view text)
{
    StoreText parsed;
    while (!text.empty()) {
        const size_t newline = text.find(L'\n');
        std::wstring_view line = text.substr(0, newline);
        std::wstring ending;
        if (newline != std::wstring_view::npos) {
            const bool crlf = !line.empty() && line.back() == L'\r';
            line.remove_suffix(crlf ? 1 : 0);
            ending = crlf ? L"\r\n" : L"\n";
        }
        parsed.m_lines.push_back({std::wstring(line), ending});
        text.remove_prefix(newline == std::wstring_view::npos ? text.size() : newline + 1);
    }
    return parsed;
}

std::wstring StoreText::Text() const
{
    std::wstring text;
    for (const Line& line : m_lines) {
        text += line.text;
        text += line.ending;
    }
    return text;
}

locations::NameDataList StoreText::ReadSection(std::wstring_view section) const
{
    locations::NameDataList pairs;
    std::unordered_set<std::wstring> seen;
    seen.reserve(m_lines.size());
    VisitEntries(m_lines, section, [&](const Entry& entry) {
        if (seen.insert(FoldKey(entry.name)).second) {
            pairs.push_back({std::wstring(entry.name), std::wstring(entry.data)});
        }
    });
    return pairs;
}

StoreText::Index& StoreText::Lookup() const
{
    if (m_index) {
        return *m_index;
    }
    Index index;
    index.entries.reserve(m_lines.size());
    std::optional<std::wstring> section;
    size_t* end = nullptr;  // the section's entry in `ends`: nodes stay where they are
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (const auto header = HeaderName(m_lines[i].text)) {
            section = FoldKey(*header);
            end = &index.ends[*section];
            *end = i + 1;
            continue;
        }
        if (!section) {
            continue;
        }
        if (const auto entry = ParseEntry(m_lines[i].text)) {
            index.entries[EntryKey(*section, entry->name)].push_back(i);
        }
        if (!IsBlankLine(m_lines[i].text)) {
            *end = i + 1;
        }
    }
    m_index = std::move(index);
    return *m_index;
}

std::optional<size_t> StoreText::ScanFor(std::wstring_view section, std::wstring_view name) const
{
    bool inside = false;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (const auto header = HeaderName(m_lines[i].text)) {
            inside = win::EqualsNoCase(*header, section);
        } else if (const auto entry = inside ? ParseEntry(m_lines[i].text) : std::nullopt;
                   entry && win::EqualsNoCase(entry->name, name)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<size_t> StoreText::ScanEndOf(std::wstring_view section) const
{
    std::optional<size_t> end;
    bool inside = false;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (const auto header = HeaderName(m_lines[i].text)) {
            inside = win::EqualsNoCase(*header, section);
            end = inside ? std::optional<size_t>(i + 1) : end;
        } else if (inside && !IsBlankLine(m_lines[i].text)) {
            end = i + 1;
        }
    }
    return end;
}

std::optional<size_t> StoreText::FindLine(std::wstring_view section, std::wstring_view name) const
{
    if (!m_index && m_scans < kScansBeforeIndex) {
        ++m_scans;
        return ScanFor(section, name);
    }
    const Index& index = Lookup();
    const auto found = index.entries.find(EntryKey(FoldKey(section), name));
    if (found == index.entries.end() || found->second.empty()) {
        return std::nullopt;
    }
    return found->second.front();
}

std::optional<std::wstring> StoreText::Find(std::wstring_view section, std::wstring_view name) const
{
    const auto at = FindLine(section, name);
    if (!at) {
        return std::nullopt;
    }
    return std::wstring(ParseEntry(m_lines[*at].text)->data);
}

// A line replaced in place keeps its own spelling of the name, as the platform's INI
// functions keep it.
bool StoreText::Set(std::wstring_view section, std::wstring_view name, std::wstring_view data)
{
    if (const auto at = FindLine(section, name)) {
        std::wstring text = std::wstring(ParseEntry(m_lines[*at].text)->name) + L"=" + std::wstring(data);
        const bool changed = text != m_lines[*at].text;
        m_lines[*at].text = std::move(text);
        return changed;
    }
    InsertLine(EndOfSection(section), std::wstring(name) + L"=" + std::wstring(data), FoldKey(section));
    return true;
}

bool StoreText::Restore(const StoreText& original, std::wstring_view section, std::wstring_view name)
{
    const auto from = original.FindLine(section, name);
    const auto at = FindLine(section, name);
    if (!from) {
        return Remove(section, name);
    }
    if (at) {
        const bool changed = m_lines[*at].text != original.m_lines[*from].text;
        m_lines[*at].text = original.m_lines[*from].text;
        return changed;
    }
    InsertLine(EndOfSection(section), original.m_lines[*from].text, FoldKey(section));
    return true;
}

bool StoreText::Remove(std::wstring_view section, std::wstring_view name)
{
    const auto at = FindLine(section, name);
    if (!at) {
        return false;
    }
    EraseLine(*at, FoldKey(section));
    return true;
}

// After the last line of the section's last header that is not blank, so that blank lines
// separating it from the next section stay where they are.
size_t StoreText::EndOfSection(std::wstring_view section)
{
    const std::wstring folded = FoldKey(section);
    if (m_index) {
        if (const auto end = m_index->ends.find(folded); end != m_index->ends.end()) {
            return end->second;
        }
    } else if (const auto end = ScanEndOf(section)) {
        return *end;
    }
    if (!m_lines.empty() && !IsBlankLine(m_lines.back().text)) {
        InsertLine(m_lines.size(), L"", folded);
    }
    InsertLine(m_lines.size(), L"[" + std::wstring(section) + L"]", folded);
    return m_lines.size();
}

// `at` is the end of `foldedSection` (or the end of the file for a new section), so the new
// line belongs to that section and no other section ends there.
void StoreText::InsertLine(size_t at, std::wstring text, const std::wstring& foldedSection)
{
    if (m_index) {
        UpdateIndexForInsert(*m_index, at, text, foldedSection);
    }
    if (at > 0 && m_lines[at - 1].ending.empty()) {
        m_lines[at - 1].ending = kNewLineEnding;
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(text), kNewLineEnding});
}

void StoreText::UpdateIndexForInsert(Index& index, size_t at, const std::wstring& text,
                                     const std::wstring& foldedSection)
{
    for (auto& [key, lines] : index.entries) {
        for (size_t& line : lines) {
            line += line >= at ? 1 : 0;
        }
    }
    for (auto& [key, end] : index.ends) {
        end += end > at ? 1 : 0;
    }
    if (const auto entry = ParseEntry(text)) {
        auto& lines = index.entries[EntryKey(foldedSection, entry->name)];
        lines.insert(std::upper_bound(lines.begin(), lines.end(), at), at);
    }
    if (!IsBlankLine(text)) {
        index.ends[foldedSection] = at + 1;
    }
}

// Erases an entry line of `foldedSection`.
void StoreText::EraseLine(size_t at, const std::wstring& foldedSection)
{
    if (!m_index) {
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(at));
        return;
    }
    Index& index = *m_index;
    if (const auto entry = ParseEntry(m_lines[at].text)) {
        auto& lines = index.entries[EntryKey(foldedSection, entry->name)];
        lines.erase(std::remove(lines.begin(), lines.end(), at), lines.end());
    }
    for (auto& [key, lines] : index.entries) {
        for (size_t& line : lines) {
            line -= line > at ? 1 : 0;
        }
    }
    for (auto& [key, end] : index.ends) {
        end -= end > at ? 1 : 0;
    }
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(at));

    // When the last line of the section went, its end moves back over the blank lines before it.
    size_t& end = index.ends[foldedSection];
    while (end == at && at > 0 && IsBlankLine(m_lines[at - 1].text)) {
        end = --at;
    }
}

} // namespace disabled
