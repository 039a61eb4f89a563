// The line above the lists that says which program wrote its disabled entry back while the
// window was open, and the entries its "Disable Again" button moves to the store once more.
#pragma once

#include "entries/Rows.h"

#include <windows.h>

#include <string>
#include <vector>

// The program a command starts, as a file name ("updater.exe"): the file found, else the
// command's first word up to ".exe", else its first word; empty for an empty command.
[[nodiscard]] std::wstring ProgramFileName(const std::wstring& command);

class WriteBackLine {
public:
    // Entries written back at `at` (UTC); an entry told of before takes its new moment.
    void Add(entries::Rows rows, const FILETIME& at);
    // Keeps only the entries that still stand both in their key and in the store, read now.
    void KeepThoseStillBack();
    // "<program> wrote its startup entry back at <date and time>", with "(and N more)" when
    // more entries came back; empty when none did.
    [[nodiscard]] std::wstring Text() const;
    // What "Disable Again" moves: every entry told of.
    [[nodiscard]] entries::Rows Rows() const;
    [[nodiscard]] bool IsEmpty() const noexcept { return m_back.empty(); }

private:
    struct Back {
        entries::EntryRow row;
        FILETIME at{};
    };
    std::vector<Back> m_back;  // the latest last
};
