// The console program's command line: a verb and its options, or why it is not understood.
#pragma once

#include "report/Formats.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace cli {

// `changes` is SinceLastLook: what was added, removed and changed since the last look.
enum class Verb { Help, List, Locations, Disable, Enable, Remove, SinceLastLook };

struct Arguments {
    Verb verb = Verb::Help;
    std::optional<report::Format> format;          // list, changes: when absent, by --out's extension, else text
    std::optional<std::wstring> out;               // list: the file to replace
    std::optional<std::wstring> location;          // a tree path; list: every location when absent
    std::vector<std::wstring> names;               // the changes: the entries, in the order given
    bool yes = false;                              // the changes: every question answered Yes
    bool summary = false;                          // list, changes: one line that sums it up, last
    bool allUsers = false;                         // list: every user profile of the machine
    bool verify = false;                           // list, changes: every program's signature checked
    bool markSeen = false;                         // changes: the present entries recorded as seen
};

struct ParsedArguments {
    std::optional<Arguments> arguments;  // nothing when the command line is not understood
    std::wstring problem;                // then: what is wrong, in one sentence
};

// The form a listing is written in: --format's, else the one --out's extension names (as the
// dialog's Export takes it), else text.
[[nodiscard]] report::Format ListingFormat(const Arguments& arguments);

// The arguments after the program's name. Options are "--name value" or "--name=value".
[[nodiscard]] ParsedArguments ParseArguments(std::span<const std::wstring> arguments);

// What the program takes, for the standard error after a command line it does not understand.
[[nodiscard]] const wchar_t* UsageText();

} // namespace cli
