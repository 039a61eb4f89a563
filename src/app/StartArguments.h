// What the command line asks of the start: the one switch the program knows.
#pragma once

#include <string>

// The tree path that `/select "<tree path>"` names on `commandLine` (the whole line, the
// program first, as GetCommandLineW gives it); empty when it names none. The switch is known
// in any case; everything else on the line is ignored. A restart leaves the path's last
// backslash out, since the system reads \" as a quotation mark inside the argument.
[[nodiscard]] std::wstring TreePathToSelect(const wchar_t* commandLine);

// The node the window starts on: the one `/select` names, else the one the window remembers
// from its last close (`rememberedNode`, when the tree has it), else "Startup Entries", whose
// list holds every entry. The one place that decides it.
[[nodiscard]] std::wstring StartNodePath(const wchar_t* commandLine, const std::wstring& rememberedNode = {});
