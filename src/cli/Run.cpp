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
#include "report/ReportWriter.h"
#include "report/Summary.h"
#include "win/Elevation.h"
#include "win/Files.h"
#include "win/Text.h"

#include <optional>
#include <string_view>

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
    std::optional<win::OutputFile> file;
    if (arguments.out) {
        file.emplace(*arguments.out);
    }
    const DWORD opened = file ? file->Open() : 0;
    const Utf8Stream out(streams.out);
    const auto sink = [&](std::string_view bytes) { return file ? file->Write(bytes) : out.Write(bytes); };
    report::ReportWriter writer(ListingFormat(arguments), file ? report::Destination::File : report::Destination::Pipe,
                                sink);
    report::SummaryTally tally;
    std::optional<NewSinceLastLook> fresh;
    if (arguments.summary) {
        fresh.emplace();
    }
    ChunkWriter write = [&](const entries::Rows& chunk) {
        for (const entries::Row& row : chunk) {
            // Nothing is formatted for a file that could not be made; the rows are still counted.
            if (opened == 0) {
                writer.Add(row);
            }
            tally.Add(row);
            if (fresh) {
                fresh->Add(row);
            }
        }
    };
    // The answers the window keeps serve the console too, and the other way round.
    const std::shared_ptr<entries::PublisherCache> publishers =
        arguments.verify ? entries::UserPublisherCache() : nullptr;
    if (publishers) {
        write = VerifyingPublishers(std::move(write), *publishers);
    }
    const std::vector<std::wstring> unreadable =
        arguments.allUsers ? ListAllUsers(leaves, write) : ListLocations(leaves, write);
    if (publishers) {
        static_cast<void>(publishers->Save());
    }
    int code = kExitDone;
    for (const std::wstring& problem : unreadable) {
        Complain(streams, problem);
        code = kExitIncomplete;
    }
    DWORD error = opened != 0 ? opened : writer.Finish();
    if (file && error == 0) {
        error = file->Commit();
    }
    if (error != 0) {
        Complain(streams, file ? L"Could not write " + win::Quoted(*arguments.out) + L": " + win::SystemErrorText(error)
                               : L"Could not write the standard output: " + win::SystemErrorText(error));
        code = kExitIncomplete;
    }
    if (arguments.summary) {
        const report::SummaryParts parts{fresh ? fresh->Count() : std::nullopt, arguments.verify};
        WriteText(streams.out, tally.Line(unreadable.size(), parts) + L"\n");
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
