// One command per run: the command line parsed, the command carried out, every problem named
// on the standard error.
#include "cli/Run.h"

#include "cli/AllUsers.h"
#include "cli/Arguments.h"
#include "cli/Changes.h"
#include "cli/Listing.h"
#include "cli/SinceLastLook.h"
#include "disabled/OwnFiles.h"
#include "locations/Nodes.h"
#include "report/Formats.h"
#include "report/Summary.h"
#include "win/Elevation.h"
#include "win/Files.h"
#include "win/Text.h"

namespace cli {

namespace {

int Usage(const Streams& streams, const std::wstring& problem)
{
    Complain(streams, problem);
    WriteText(streams.error, std::wstring(L"\n") + UsageText());
    return kExitUsage;
}

int List(const Arguments& arguments, const Streams& streams, const std::vector<const locations::Node*>& leaves)
{
    if (arguments.out) {
        if (const std::wstring refusal = disabled::OwnFileRefusal(*arguments.out); !refusal.empty()) {
            Complain(streams, refusal);
            return kExitIncomplete;
        }
    }
    if (arguments.allUsers && !win::ProcessElevation().IsElevated()) {
        // Other users' hives and folders are open to administrators only: without the rights
        // the listing would be the caller's own and look complete.
        Complain(streams, L"--all-users needs administrator rights: run it from an elevated prompt, or as SYSTEM.");
        return kExitUsage;
    }
    Listing listing = arguments.allUsers ? ListAllUsers(leaves) : ListLocations(leaves);
    if (arguments.verify) {
        VerifyPublishers(listing);
    }
    int code = NameUnreadable(listing, streams) ? kExitIncomplete : kExitDone;
    if (arguments.out) {
        const DWORD error =
            win::WriteOutputFile(*arguments.out, report::ReportFileBytes(ListingFormat(arguments), listing.rows));
        if (error != 0) {
            Complain(streams, L"Could not write " + win::Quoted(*arguments.out) + L": " + win::SystemErrorText(error));
            code = kExitIncomplete;
        }
    } else if (const DWORD error = WriteUtf8(streams.out, report::FormatReport(ListingFormat(arguments), listing.rows));
               error != 0) {
        Complain(streams, L"Could not write the standard output: " + win::SystemErrorText(error));
        code = kExitIncomplete;
    }
    if (arguments.summary) {
        const report::SummaryParts parts{NewSinceLastLook(listing), arguments.verify};
        WriteText(streams.out, report::SummaryLine(listing.rows, listing.unreadable.size(), parts) + L"\n");
    }
    return code;
}

// Every node's path, without its last backslash: a path quoted for cmd or a program's command
// line must not end in one, which would escape the closing quote.
int PrintLocations(const Streams& streams)
{
    std::wstring text;
    for (const locations::Node& node : locations::Nodes()) {
        text.append(node.path, 0, node.path.size() - 1).append(L"\r\n");
    }
    if (const DWORD error = WriteText(streams.out, text); error != 0) {
        Complain(streams, L"Could not write the standard output: " + win::SystemErrorText(error));
        return kExitIncomplete;
    }
    return kExitDone;
}

} // namespace

int Run(std::span<const std::wstring> given, const Streams& streams)
{
    const ParsedArguments parsed = ParseArguments(given);
    if (!parsed.arguments) {
        return Usage(streams, parsed.problem);
    }
    const Arguments& arguments = *parsed.arguments;
    if (arguments.verb == Verb::Help) {
        WriteText(streams.out, UsageText());
        return kExitDone;
    }
    if (arguments.verb == Verb::Locations) {
        return PrintLocations(streams);
    }
    if (arguments.verb == Verb::SinceLastLook) {
        return ShowChangesSinceLastLook(arguments, streams);
    }
    std::vector<const locations::Node*> leaves;
    if (arguments.location) {
        const locations::Node* node = locations::FindNode(*arguments.location);
        if (node != nullptr) {
            leaves = locations::LeavesUnder(*node);
        }
        if (leaves.empty()) {
            return Usage(streams, win::Quoted(*arguments.location) + L" is no node of the tree.");
        }
    }
    if (arguments.verb != Verb::List) {
        // The changes act on the entries of one location: a leaf, not a node above several.
        if (leaves.size() != 1) {
            return Usage(streams, win::Quoted(*arguments.location) + L" holds more than one location: name a leaf.");
        }
        if (const std::wstring problem = CheckChangeLocation(arguments.verb, *leaves[0]); !problem.empty()) {
            return Usage(streams, problem);
        }
        return Change(arguments, *leaves[0], streams);
    }
    if (!arguments.location) {
        leaves = locations::Leaves();
    }
    return List(arguments, streams, leaves);
}

} // namespace cli
