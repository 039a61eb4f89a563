// The remembered look as values of one key of the user's: plain text and one DWORD, so that a
// user can read and mend them in regedit, and every value is checked as it is read.
#include "ui/RememberedLook.h"

#include "win/Registry.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Reads and writes the window's look as separate values of one registry key, so that a bad value
// costs only itself. On the way in, raw bytes go through ReadText or ReadDword, number lists go on
// through ParseIntegers, and ReadWindow and ReadList then check what the numbers mean together. On
// the way out, Joined makes the same single-spaced text that ParseIntegers accepts, and one
// ValueWriter carries the success flag across the values. Both directions share the value names
// and the number format, so a change to either must be made on both sides.
constexpr wchar_t kWindowValue[] = L"WindowPlacement";   // "left top right bottom"
constexpr wchar_t kMaximisedValue[] = L"Maximized";      // REG_DWORD 0 or 1
constexpr wchar_t kNodeValue[] = L"SelectedNode";        // a tree path
constexpr wchar_t kEntryWidthsValue[] = L"EntryColumnWidths";
constexpr wchar_t kFolderWidthsValue[] = L"FolderColumnWidths";
constexpr wchar_t kEntrySortValue[] = L"EntrySort";      // "column ascending", ascending 1 or 0
constexpr wchar_t kFolderSortValue[] = L"FolderSort";

// Far beyond any screen, yet small enough that no sum of them overflows.
constexpr int kFarthestPixel = 1'000'000;
constexpr int kWidestColumn = 10'000;
// Bounds the length of a widths list and, in ReadList, the sort column as well.
constexpr int kMostColumns = 64;
constexpr size_t kLongestText = 4096;

std::optional<std::wstring> ReadText(HKEY key, const wchar_t* name)
{
    win::RegistryData data;
    // The byte count must be whole characters, as the string below is sized by it: 7 bytes would
    // leave half a wchar_t over.
    if (win::ReadValue(key, name, data) != ERROR_SUCCESS || data.type != REG_SZ ||
        data.bytes.size() % sizeof(wchar_t) != 0 || data.bytes.size() > kLongestText * sizeof(wchar_t)) {
        return std::nullopt;
    }
    std::wstring text(data.bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), data.bytes.data(), data.bytes.size());
    // A REG_SZ may be stored with its terminating zero or without one, so the zeros that close the
    // text are dropped before the search for an inner one.
    while (!text.empty() && text.back() == L'\0') {
        text.pop_back();
    }
    // A zero inside the text is not something this program wrote.
    if (text.find(L'\0') != std::wstring::npos) {
        return std::nullopt;
    }
    return text;
}

std::optional<DWORD> ReadDword(HKEY key, const wchar_t* name)
{
    win::RegistryData data;
    // The exact size is required because the copy below takes sizeof(DWORD) bytes from the buffer.
    if (win::ReadValue(key, name, data) != ERROR_SUCCESS || data.type != REG_DWORD ||
        data.bytes.size() != sizeof(DWORD)) {
        return std::nullopt;
    }
    DWORD value = 0;
    std::memcpy(&value, data.bytes.data(), sizeof(value));
    return value;
}

std::optional<std::vector<int>> ReadIntegers(HKEY key, const wchar_t* name, int lowest, int highest)
{
    const auto text = ReadText(key, name);
    return text ? ParseIntegers(*text, lowest, highest) : std::nullopt;
}

std::optional<RECT> ReadWindow(HKEY key)
{
    const auto edges = ReadIntegers(key, kWindowValue, -kFarthestPixel, kFarthestPixel);
    if (!edges || edges->size() != 4) {
        return std::nullopt;
    }
    const RECT rect{(*edges)[0], (*edges)[1], (*edges)[2], (*edges)[3]};
    // An empty or inverted rectangle counts as no window: "100 100 100 500" parses, but its right
    // edge equals its left.
    if (rect.right <= rect.left || rect.bottom <= rect.top) {
        return std::nullopt;
    }
    return rect;
}

RememberedList ReadList(HKEY key, const wchar_t* widthsName, const wchar_t* sortName)
{
    RememberedList list;
    if (const auto widths = ReadIntegers(key, widthsName, 0, kWidestColumn); widths && widths->size() <= kMostColumns) {
        list.widths = *widths;
    }
    // One range serves both numbers, so the direction needs its own test: "2 1" is column 2
    // ascending, "2 2" is dropped. Whether the list has such a column is left to ApplySort.
    if (const auto sort = ReadIntegers(key, sortName, 0, kMostColumns); sort && sort->size() == 2 && (*sort)[1] <= 1) {
        list.sort = RememberedSort{(*sort)[0], (*sort)[1] == 1};
    }
    return list;
}

std::wstring Joined(const std::vector<int>& numbers)
{
    std::wstring text;
    for (const int number : numbers) {
        text += (text.empty() ? L"" : L" ") + std::to_wstring(number);
    }
    return text;
}

// Goes on after a failure, so that one refused value does not keep the rest from being saved. The
// key is borrowed: it must stay open as long as the writer is used.
class ValueWriter {
public:
    explicit ValueWriter(HKEY key) noexcept : m_key(key) {}

    void Text(const wchar_t* name, const std::wstring& text) { Check(name, win::WriteStringValue(m_key, name, REG_SZ, text)); }
    void Dword(const wchar_t* name, DWORD value)
    {
        Check(name, win::SystemRegistry().SetValue(m_key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                                   sizeof(value)));
    }
    // A value that has nothing to say goes, so that an old one is not read at the next start.
    void TextOrNone(const wchar_t* name, const std::wstring& text)
    {
        if (!text.empty()) {
            Text(name, text);
            return;
        }
        const LSTATUS status = win::DeleteValue(m_key, name);
        // A value that was not there to delete is already in the wanted state, so it does not
        // count as a failure.
        Check(name, status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status);
    }
    [[nodiscard]] bool AllWritten() const noexcept { return m_allWritten; }

private:
    void Check(const wchar_t* name, LSTATUS status)
    {
        if (status != ERROR_SUCCESS) {
            m_allWritten = false;
            const std::wstring line = L"The window's look could not be remembered: value " + std::wstring(name) +
                                      L", error " + std::to_wstring(status) + L"\n";
            ::OutputDebugStringW(line.c_str());
        }
    }

    HKEY m_key;
    bool m_allWritten = true;
};

void WriteList(ValueWriter& writer, const RememberedList& list, const wchar_t* widthsName, const wchar_t* sortName)
{
    writer.TextOrNone(widthsName, Joined(list.widths));
    // A list without a sort passes empty text, which removes the stored one; column 2 descending
    // is written as "2 0".
    writer.TextOrNone(sortName, list.sort ? Joined({list.sort->column, list.sort->ascending ? 1 : 0}) : std::wstring());
}

} // namespace

// Takes one token at a time from the front of `rest` and gives up at the first fault, so the
// caller gets all the numbers or none. "10 -5" gives {10, -5}; two spaces in a row fail on the
// empty token between them.
std::optional<std::vector<int>> ParseIntegers(const std::wstring& text, int lowest, int highest)
{
    std::vector<int> numbers;
    std::wstring_view rest = text;
    while (!rest.empty()) {
        const size_t end = std::min(rest.find(L' '), rest.size());
        std::wstring_view token = rest.substr(0, end);
        const bool negative = !token.empty() && token.front() == L'-';
        if (negative) {
            token.remove_prefix(1);
        }
        // At most nine digits keep the value at or under 999,999,999, so neither the sum below nor
        // the cast to int can overflow. An empty token comes from a lone minus or a stray space.
        if (token.empty() || token.size() > 9) {
            return std::nullopt;
        }
        long long value = 0;
        for (const wchar_t digit : token) {
            if (digit < L'0' || digit > L'9') {
                return std::nullopt;
            }
            value = value * 10 + (digit - L'0');
        }
        value = negative ? -value : value;
        if (value < lowest || value > highest) {
            return std::nullopt;
        }
        numbers.push_back(static_cast<int>(value));
        // One space between numbers, none at either end.
        if (end == rest.size()) {
            break;
        }
        rest.remove_prefix(end + 1);
        if (rest.empty()) {
            return std::nullopt;
        }
    }
    if (numbers.empty()) {
        return std::nullopt;
    }
    return numbers;
}

RememberedLook ReadRememberedLook()
{
    RememberedLook look;
    win::UniqueKey key;
    if (win::OpenKey(HKEY_CURRENT_USER, kRememberedLookKey, KEY_QUERY_VALUE, key) != ERROR_SUCCESS) {
        return look;
    }
    look.window = ReadWindow(key.get());
    look.maximised = ReadDword(key.get(), kMaximisedValue).value_or(0) == 1;
    // Not checked against the tree here; NodePathAtStart falls back when no node has this path.
    look.node = ReadText(key.get(), kNodeValue).value_or(std::wstring());
    look.entries = ReadList(key.get(), kEntryWidthsValue, kEntrySortValue);
    look.folders = ReadList(key.get(), kFolderWidthsValue, kFolderSortValue);
    return look;
}

bool WriteRememberedLook(const RememberedLook& look)
{
    win::UniqueKey key;
    if (const LSTATUS status = win::CreateKey(HKEY_CURRENT_USER, kRememberedLookKey, KEY_SET_VALUE, key);
        status != ERROR_SUCCESS) {
        ::OutputDebugStringW((L"The window's look could not be remembered: error " + std::to_wstring(status) + L"\n").c_str());
        return false;
    }
    ValueWriter writer(key.get());
    if (look.window) {
        const RECT& rect = *look.window;
        writer.Text(kWindowValue, Joined({rect.left, rect.top, rect.right, rect.bottom}));
    }
    // Written even when 0, so that it replaces a 1 from an earlier run.
    writer.Dword(kMaximisedValue, look.maximised ? 1 : 0);
    writer.TextOrNone(kNodeValue, look.node);
    WriteList(writer, look.entries, kEntryWidthsValue, kEntrySortValue);
    WriteList(writer, look.folders, kFolderWidthsValue, kFolderSortValue);
    return writer.AllWritten();
}
