// Parsing the command line into a verb and options; the options each verb takes are a table.
#include "cli/Arguments.h"

#include "win/Text.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace cli {

namespace {

struct VerbName {
    Verb verb;
    const wchar_t* name;
};

// Several names may lead to one verb, as the four spellings of Help do. The name kept here is also
// the one problem sentences print, so LIST typed in capitals is reported as "list".
constexpr VerbName kVerbs[] = {
    {Verb::List, L"list"},     {Verb::Locations, L"locations"}, {Verb::Disable, L"disable"},
    {Verb::Enable, L"enable"}, {Verb::Remove, L"remove"},       {Verb::SinceLastLook, L"changes"},
    {Verb::Help, L"help"},     {Verb::Help, L"--help"},         {Verb::Help, L"-h"},
    {Verb::Help, L"/?"},
};

enum class Option { Format, Out, Location, Name, Yes, Summary, AllUsers, Verify, MarkSeen };

struct OptionRule {
    Option option;
    const wchar_t* name;
    bool takesValue;
    bool repeatable;  // false: a second value is refused, never silently taken over the first
    bool forList;
    bool forChanges;    // disable, enable, remove
    bool forLastLook;   // changes
};

// The five flags follow OptionRule's order: takesValue, repeatable, forList, forChanges,
// forLastLook. So --name, with true, true, false, true, false, takes a value, may be repeated, and
// belongs to disable, enable and remove alone. Options without a value are repeatable because a
// second one only sets the same bool again.
constexpr OptionRule kOptions[] = {
    {Option::Format, L"--format", true, false, true, false, true},
    {Option::Out, L"--out", true, false, true, false, false},
    {Option::Location, L"--location", true, false, true, true, false},
    {Option::Name, L"--name", true, true, false, true, false},
    {Option::Yes, L"--yes", false, true, false, true, false},
    {Option::Summary, L"--summary", false, true, true, false, true},
    {Option::AllUsers, L"--all-users", false, true, true, false, false},
    {Option::Verify, L"--verify", false, true, true, false, true},
    {Option::MarkSeen, L"--mark-seen", false, true, false, false, true},
};

// Disable, Enable and Remove share the default branch, so a verb added to the enum without a case
// of its own gets their options. Help and Locations take none: "locations --format csv" is
// refused.
bool IsOptionOf(const OptionRule& rule, Verb verb)
{
    switch (verb) {
    case Verb::List:
        return rule.forList;
    case Verb::SinceLastLook:
        return rule.forLastLook;
    case Verb::Help:
    case Verb::Locations:
        return false;
    default:
        return rule.forChanges;
    }
}

// Compares the whole name without regard to case; shortened names do not match. The pointer leads
// into the constant table, so it stays valid; null means no such option.
const OptionRule* FindOption(std::wstring_view name)
{
    for (const OptionRule& rule : kOptions) {
        if (win::EqualsNoCase(name, rule.name)) {
            return &rule;
        }
    }
    return nullptr;
}

// An empty `arguments` is what marks the failure; the text only says why.
ParsedArguments Problem(std::wstring text)
{
    return {std::nullopt, std::move(text)};
}

// Stores one option's value; a problem sentence when the value is not one it takes.
std::wstring Apply(Arguments& arguments, const OptionRule& rule, const std::wstring& value)
{
    switch (rule.option) {
    case Option::Format:
        if (const auto format = report::FormatByName(value)) {
            arguments.format = *format;
            return {};
        }
        return L"--format takes text, csv, json or ndjson, not " + win::Quoted(value) + L".";
    case Option::Out:
        // The value is stored before it is tested, which does no harm: a problem sentence makes
        // ParseArguments drop the whole Arguments.
        arguments.out = value;
        return value.empty() ? L"--out needs a file name." : L"";
    case Option::Location:
        arguments.location = value;
        return value.empty() ? L"--location needs a tree path." : L"";
    case Option::Name:
        // An empty or repeated name is accepted here; Change later reduces repeats to the first
        // spelling.
        arguments.names.push_back(value);
        return {};
    case Option::Summary:
        arguments.summary = true;
        return {};
    case Option::AllUsers:
        arguments.allUsers = true;
        return {};
    case Option::Verify:
        arguments.verify = true;
        return {};
    case Option::MarkSeen:
        arguments.markSeen = true;
        return {};
    // Option::Yes arrives here. An option added without its own case would land here too, and so
    // would answer every question with Yes.
    default:
        arguments.yes = true;
        return {};
    }
}

// Only the verbs that change entries have required options; the location is asked for before the
// names, so one problem is named at a time. An empty result means complete.
std::wstring CheckComplete(const Arguments& arguments)
{
    if (arguments.verb == Verb::List || arguments.verb == Verb::Help || arguments.verb == Verb::Locations ||
        arguments.verb == Verb::SinceLastLook) {
        return {};
    }
    if (!arguments.location) {
        return L"--location is needed: the tree path of the location the entries are in.";
    }
    if (arguments.names.empty()) {
        return L"--name is needed: the name of an entry (it may be given more than once).";
    }
    return {};
}

} // namespace

// Stops at the first problem and returns its sentence; options already applied are then discarded
// with the local Arguments.
ParsedArguments ParseArguments(std::span<const std::wstring> given)
{
    if (given.empty()) {
        return Problem(L"No command is given.");
    }
    Arguments arguments;
    const VerbName* verb = nullptr;
    for (const VerbName& entry : kVerbs) {
        if (win::EqualsNoCase(given[0], entry.name)) {
            verb = &entry;
        }
    }
    if (verb == nullptr) {
        return Problem(L"Unknown command " + win::Quoted(given[0]) + L".");
    }
    arguments.verb = verb->verb;
    std::vector<Option> seen;
    for (size_t at = 1; at < given.size(); ++at) {
        const std::wstring& word = given[at];
        // Only the first equals sign divides: "--out=a=b.csv" gives the name "--out" and the value
        // "a=b.csv". Without one, `equals` is npos and substr takes the whole word as the name.
        const size_t equals = word.find(L'=');
        const OptionRule* rule = FindOption(std::wstring_view(word).substr(0, equals));
        // A known option of another verb is refused just like an unknown word, so "list --yes"
        // fails instead of being ignored.
        if (rule == nullptr || !IsOptionOf(*rule, arguments.verb)) {
            return Problem(win::Quoted(word) + L" is not an option of " + verb->name + L".");
        }
        std::wstring value;
        if (equals != std::wstring::npos) {
            value = word.substr(equals + 1);
        } else if (rule->takesValue) {
            // The next word is taken as the value whatever it looks like: "--out --summary" names
            // a file "--summary". Moving `at` here also keeps the loop from reading that word
            // again as an option.
            if (++at == given.size()) {
                return Problem(std::wstring(rule->name) + L" needs a value.");
            }
            value = given[at];
        }
        // Without this test "--yes=no" would count as --yes.
        if (!rule->takesValue && equals != std::wstring::npos) {
            return Problem(std::wstring(rule->name) + L" takes no value.");
        }
        // Tested before Apply, so a second value never reaches the field holding the first.
        if (!rule->repeatable && std::find(seen.begin(), seen.end(), rule->option) != seen.end()) {
            return Problem(std::wstring(rule->name) + L" is given twice.");
        }
        seen.push_back(rule->option);
        if (std::wstring problem = Apply(arguments, *rule, value); !problem.empty()) {
            return Problem(std::move(problem));
        }
    }
    // Waits until every word is read, since --location and --name may come in either order.
    if (std::wstring problem = CheckComplete(arguments); !problem.empty()) {
        return Problem(std::move(problem));
    }
    return {std::move(arguments), {}};
}

// An explicit --format wins over the extension: "--format json --out a.csv" writes JSON. An
// extension that names no form falls through to text.
report::Format ListingFormat(const Arguments& arguments)
{
    if (arguments.format) {
        return *arguments.format;
    }
    if (arguments.out) {
        if (const auto format = report::FormatByExtension(*arguments.out)) {
            return *format;
        }
    }
    return report::Format::Text;
}

// One constant string, which the caller must not free. Its verbs and options are written out by
// hand, so a change to kVerbs or kOptions has to be repeated here.
const wchar_t* UsageText()
{
    return L"Usage:\n"
           L"  NoltStartupManagerCli list [--format text|csv|json|ndjson] [--out FILE] [--location TREEPATH]\n"
           L"                        [--all-users] [--summary] [--verify]\n"
           L"  NoltStartupManagerCli locations\n"
           L"  NoltStartupManagerCli disable --location TREEPATH --name NAME [--name NAME...] [--yes]\n"
           L"  NoltStartupManagerCli enable  --location TREEPATH --name NAME [--name NAME...] [--yes]\n"
           L"  NoltStartupManagerCli remove  --location TREEPATH --name NAME [--name NAME...] [--yes]\n"
           L"  NoltStartupManagerCli changes [--format text|csv|json|ndjson] [--summary] [--verify] [--mark-seen]\n"
           L"\n"
           L"TREEPATH is a node of the program's tree, such as\n"
           L"  \"Startup Entries\\Enabled Entries\\Registry\\CurrentUser\\Run\\64Bit\"\n"
           L"(its last backslash optional, case ignored); \"locations\" prints every one, a line each.\n"
           L"Without --format, --out FILE takes the form its extension names (.txt, .csv, .json), else text.\n"
           L"In \"...\\Other Places\\Packaged Apps\" NAME is a startup task's id or an app's name, and both\n"
           L"disable and enable take that location.\n"
           L"Without --yes, an entry that would need a question (replacing\n"
           L"what holds its name, or the confirmation before Remove) is left where it is and named.\n"
           L"--all-users lists every user profile's own locations (administrators only); --summary\n"
           L"ends the output with one line of counts, at most 2,048 characters.\n"
           L"changes prints what was added, removed and changed since the last look (the window's close,\n"
           L"Mark All As Seen, or changes --mark-seen, which records the present entries as seen).\n"
           L"Exit codes: 0 done (changes: nothing changed); 1 not everything could be read, written or\n"
           L"moved (each named), or changes found something;\n"
           L"2 the command line is not understood, or --all-users without administrator rights.\n";
}

} // namespace cli
