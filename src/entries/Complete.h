// The work a refresh leaves until a row is first read: whether its program is there, and for a
// file its version strings and shortcut target. Rows are shown at once; only the rows drawn,
// exported or listed pay for it.
#pragma once

#include "entries/Rows.h"
#include "win/Handles.h"
#include "win/ProgramFinder.h"

#include <optional>

namespace entries {

// One per set of rows: each distinct program is looked up once however often its rows are read,
// while its finder holds no more than a few thousand answers: a listing of a hundred thousand
// programs of their own holds no answer it will not be asked for again, and one of programs
// below a few missing folders keeps its finder, and what it learnt of the folders above them.
class Completer {
public:
    Completer() = default;
    Completer(const Completer&) = delete;
    Completer& operator=(const Completer&) = delete;

    // Finishes what the row left for later; a row already complete is left as it is.
    void Complete(Row& row);

private:
    // A command line's program, and its full path when found: a registry entry's or a place's.
    void CompleteCommand(std::wstring_view command, Program& program, std::wstring& programPath);
    void CompleteFile(FileRow& row);
    win::ProgramFinder& Finder();

    std::optional<win::ProgramFinder> m_finder;
    std::optional<win::ComScope> m_com;  // started with the first shortcut read, on the reading thread
};

// Every row completed, as a listing or an export needs them.
void CompleteAll(Rows& rows);

} // namespace entries
