// What the main window remembers of itself from one start to the next, per user: its place,
// the node it showed, each list's column widths and sort.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// The key under HKEY_CURRENT_USER; nothing is ever written under HKEY_LOCAL_MACHINE.
inline constexpr wchar_t kRememberedLookKey[] = L"Software\\NoltStartupManager";

struct RememberedSort {
    int column = 0;
    bool ascending = true;
};

struct RememberedList {
    std::vector<int> widths;  // at 96 DPI, one per column; empty when none are remembered
    std::optional<RememberedSort> sort;
};

struct RememberedLook {
    std::optional<RECT> window;  // the restored (not maximised) place, screen pixels
    bool maximised = false;
    std::wstring node;           // a tree path; empty when none is remembered
    RememberedList entries;
    RememberedList folders;
};

// What is remembered; a value that is missing, of another type or malformed is left out, and a
// key that cannot be read remembers nothing.
[[nodiscard]] RememberedLook ReadRememberedLook();

// Writes every value it can; false when one or more could not be written (each failure also
// goes to the debug output). The program goes on either way.
bool WriteRememberedLook(const RememberedLook& look);

// Integers separated by single spaces, each within [lowest, highest]; nothing when the text is
// anything else (empty, other characters, a number out of range).
[[nodiscard]] std::optional<std::vector<int>> ParseIntegers(const std::wstring& text, int lowest, int highest);
