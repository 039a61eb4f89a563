// The console's changes, run as built under Wine: what was added, removed and changed since the
// last look, one record each in every form with the entry's cells before and after; its exit
// codes; --mark-seen; the summary line and its bound; and list --summary's parts of it.
#include "locations/Catalogue.h"
#include "report/Summary.h"
#include "support/ConsoleProgram.h"
#include "support/CsvReader.h"
#include "support/Fixtures.h"
#include "support/LastSeenFile.h"
#include "support/ScratchKey.h"
#include "support/StoreFile.h"
#include "support/TempFolder.h"
#include "win/Format.h"
#include "win/Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <sstream>

using namespace testing_support;

namespace {

// The tests plant values in the user's Run key, run the console, edit the key and run it again,
// then compare what is reported. Looking and recording are separate steps: a plain "changes" run
// compares with the record and leaves it alone, while --mark-seen moves the baseline, so a test
// that expects differences marks first and edits afterwards. One parser for each output form
// reduces the output to the same Seen values, which lets a single expected list serve them all.
// Exit code 0 means nothing differs or the record was written, 1 that something changed or a
// listing was refused, and 2 a command line that was not accepted.
const std::wstring kRunKey = locations::kRunKey64;

// One change as every form gives it back.
struct Seen {
    std::string change;
    std::string name;
    std::string before;  // the command before; "-" when there was no entry
    std::string after;

    // Memberwise equality is what lets EXPECT_EQ compare whole vectors of changes.
    bool operator==(const Seen&) const = default;
};

// GoogleTest finds this operator by argument lookup and prints readable changes when a comparison
// fails, instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Seen& seen)
{
    return out << seen.change << ' ' << seen.name << " [" << seen.before << "] -> [" << seen.after << "]";
}

// JSON marks a side without an entry as null, which becomes the "-" the other parsers use. An
// object without the command cell makes at() throw, so a missing column fails the test and is not
// taken for an absent entry.
std::string SideCommand(const nlohmann::json& side)
{
    return side.is_null() ? "-" : side.at("Entry Data (Command)").get<std::string>();
}

Seen FromJson(const nlohmann::json& record)
{
    return {record.at("change").get<std::string>(), record.at("Entry Name").get<std::string>(),
            SideCommand(record.at("before")), SideCommand(record.at("after"))};
}

std::vector<Seen> ParseJson(const std::string& out)
{
    std::vector<Seen> seen;
    for (const nlohmann::json& record : nlohmann::json::parse(out)) {
        seen.push_back(FromJson(record));
    }
    return seen;
}

// Each line has to be a complete JSON document by itself; a blank line or a record broken over two
// lines makes the parse throw.
std::vector<Seen> ParseNdjson(const std::string& out)
{
    std::vector<Seen> seen;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        seen.push_back(FromJson(nlohmann::json::parse(line)));
    }
    return seen;
}

std::vector<Seen> ParseCsv(const std::string& out)
{
    std::vector<Seen> seen;
    for (const CsvRecordByHeading& record : ReadCsvByHeading(out)) {
        const std::string& change = record.at("Change");
        // A CSV row has cells for both sides whatever the change, and an empty cell cannot be told
        // from an absent entry. The change word therefore decides: "added" has no before,
        // "removed" has no after.
        seen.push_back({change, record.at("Entry Name"),
                        change == "added" ? "-" : record.at("Before Entry Data (Command)"),
                        change == "removed" ? "-" : record.at("After Entry Data (Command)")});
    }
    return seen;
}

// The text form's blocks: "Change: ", "Entry Name: ", "Before Entry Data (Command): "...
std::vector<Seen> ParseText(const std::string& out)
{
    std::vector<Seen> seen;
    std::istringstream lines(out);
    const auto after = [](const std::string& line, const std::string& label) {
        // Labels are matched at the start of the line only, so "Before Entry Data (Command): " is
        // not mistaken for another label that ends in the same words. The rest of the line is the
        // value, which may be empty.
        return line.starts_with(label) ? std::optional<std::string>(line.substr(label.size())) : std::nullopt;
    };
    for (std::string line; std::getline(lines, line);) {
        // getline splits at the line feed only, so a carriage return would stay on the value and
        // spoil the comparison.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (auto change = after(line, "Change: ")) {
            // A "Change: " line opens a new block, and the labels after it fill the last element.
            // Both sides start as "-", so a side the text leaves out reads as absent.
            seen.push_back({*change, "", "-", "-"});
        } else if (seen.empty()) {
            // Lines ahead of the first block are skipped, as there is no element yet for back() to
            // return.
            continue;
        } else if (auto name = after(line, "Entry Name: ")) {
            seen.back().name = *name;
        } else if (auto before = after(line, "Before Entry Data (Command): ")) {
            seen.back().before = *before;
        } else if (auto now = after(line, "After Entry Data (Command): ")) {
            seen.back().after = *now;
        }
    }
    return seen;
}

// The order of the output is not part of what is tested, so changes are put in name order. The
// expected list has to be written in that order too: Edited, Fresh, Gone.
std::vector<Seen> Sorted(std::vector<Seen> seen)
{
    std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.name < b.name; });
    return seen;
}

std::string LastLine(const std::string& out)
{
    // Trailing line ends are dropped first, or the last line would be the empty text after the
    // final line feed. For "a\r\nb\r\n" the result is "b"; output of a single line comes back
    // whole.
    std::string text = out;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    const size_t end = text.find_last_of('\n');
    return end == std::string::npos ? text : text.substr(end + 1);
}

// A copy of a fixture without a signature as the folder's "tool.exe", whose version resource
// names a company: its publisher is "Unsigned: <company>".
std::wstring UnsignedProgram(const TempFolder& folder, const wchar_t* fixture)
{
    const std::wstring program = folder.File(L"tool.exe");
    // FALSE lets the copy overwrite an earlier one, so a second call puts another program under
    // the same path and the command in the registry stays as it was. EXPECT is used because ASSERT
    // cannot return from a function that has a result.
    EXPECT_TRUE(::CopyFileW(FixturePath(fixture).c_str(), program.c_str(), FALSE));
    return program;
}

} // namespace

TEST(LastLookConsole, WithoutARecordNothingHasChangedAndTheProgramSaysWhy)
{
    ScopedStoreFile store;
    ScopedLastSeenFile record;
    ScratchKey key(HKEY_CURRENT_USER, kRunKey);
    key.SetString(L"Kept", L"C:\\kept.exe");

    const ConsoleRun run = RunConsoleProgram({L"changes", L"--format", L"json"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(nlohmann::json::parse(run.out), nlohmann::json::array());
    EXPECT_NE(run.error.find("No earlier look is recorded"), std::string::npos) << run.error;
    EXPECT_FALSE(record.Read()) << "only --mark-seen, the window's close or Mark All As Seen write one";
}

TEST(LastLookConsole, AddedRemovedAndChangedEntriesAreOneRecordEachInEveryForm)
{
    ScopedStoreFile store;
    ScopedLastSeenFile record;
    ScratchKey key(HKEY_CURRENT_USER, kRunKey);
    key.SetString(L"Kept", L"C:\\kept.exe");
    key.SetString(L"Edited", L"C:\\old.exe");
    key.SetString(L"Gone", L"C:\\gone.exe");

    const ConsoleRun marked = RunConsoleProgram({L"changes", L"--mark-seen"});
    ASSERT_EQ(marked.exitCode, 0) << marked.error;
    EXPECT_TRUE(marked.out.starts_with("Recorded ")) << marked.out;
    const std::optional<entries::SeenRecord> written = record.Read();
    ASSERT_TRUE(written);
    EXPECT_TRUE(Holds(*written, L"Kept") && Holds(*written, L"Edited") && Holds(*written, L"Gone"));
    // With nothing edited since the mark, the run must be silent and return 0; this shows that the
    // differences found further down come from the three edits.
    const ConsoleRun unchanged = RunConsoleProgram({L"changes"});
    EXPECT_EQ(unchanged.exitCode, 0) << unchanged.out;
    EXPECT_EQ(unchanged.out, "");

    key.SetString(L"Edited", L"C:\\new.exe");
    key.DeleteValue(L"Gone");
    key.SetString(L"Fresh", L"C:\\fresh.exe");
    const std::vector<Seen> expected{
        {"changed", "Edited", "C:\\old.exe", "C:\\new.exe"},
        {"added", "Fresh", "-", "C:\\fresh.exe"},
        {"removed", "Gone", "C:\\gone.exe", "-"},
    };
    // Every form goes through the same run and the same expected list, so a form that drops or
    // alters a change fails under its own trace name.
    const struct {
        const wchar_t* format;
        std::function<std::vector<Seen>(const std::string&)> parse;
    } forms[] = {
        {L"json", ParseJson},
        {L"ndjson", ParseNdjson},
        {L"csv", ParseCsv},
        {L"text", ParseText},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(win::ToUtf8(form.format));
        const ConsoleRun run = RunConsoleProgram({L"changes", L"--format", form.format});
        EXPECT_EQ(run.exitCode, 1) << "something changed: " << run.error;
        EXPECT_EQ(Sorted(form.parse(run.out)), expected) << run.out;
    }
    // Nothing is recorded by looking: the same changes again, until they are marked as seen.
    EXPECT_EQ(RunConsoleProgram({L"changes"}).exitCode, 1);
    ASSERT_EQ(RunConsoleProgram({L"changes", L"--mark-seen"}).exitCode, 0);
    EXPECT_EQ(RunConsoleProgram({L"changes"}).exitCode, 0);
}

TEST(LastLookConsole, TheFirstSeenMomentStaysWithAChangedEntry)
{
    ScopedStoreFile store;
    ScopedLastSeenFile record;
    ScratchKey key(HKEY_CURRENT_USER, kRunKey);
    key.SetString(L"Edited", L"C:\\old.exe");
    ASSERT_EQ(RunConsoleProgram({L"changes", L"--mark-seen"}).exitCode, 0);
    const nlohmann::json first = nlohmann::json::parse(record.Bytes());

    key.SetString(L"Edited", L"C:\\new.exe");
    const ConsoleRun run = RunConsoleProgram({L"changes", L"--format", L"json"});
    // Only one value was edited, so its change is the first record; an empty array would make at()
    // throw.
    const nlohmann::json change = nlohmann::json::parse(run.out).at(0);
    EXPECT_EQ(change.at("before").at("First Seen"), change.at("after").at("First Seen"));
    ASSERT_EQ(RunConsoleProgram({L"changes", L"--mark-seen"}).exitCode, 0);
    const nlohmann::json second = nlohmann::json::parse(record.Bytes());
    // Marking again has to take over the new command but carry the old first-seen moment along, so
    // that the entry does not look newly found.
    EXPECT_EQ(second.at("entries").at(0).at("firstSeen"), first.at("entries").at(0).at("firstSeen"));
    EXPECT_EQ(second.at("entries").at(0).at("command"), "C:\\new.exe");
}

TEST(LastLookConsole, TheSummaryIsOneLastLineWithinItsBoundAndListCountsWhatIsNew)
{
    ScopedStoreFile store;
    ScopedLastSeenFile record;
    ScratchKey key(HKEY_CURRENT_USER, kRunKey);
    key.SetString(L"Gone", L"C:\\gone.exe");
    ASSERT_EQ(RunConsoleProgram({L"changes", L"--mark-seen"}).exitCode, 0);
    key.DeleteValue(L"Gone");
    // Each name is 54 characters long, so 300 of them come to 16,200, enough to make the summary
    // leave names out and end its list with a "more" count.
    constexpr int kAdded = 300;
    for (int i = 0; i < kAdded; ++i) {
        key.SetString(win::Format(L"A rather long name of an entry added since, number %03d", i), L"C:\\added.exe");
    }

    const ConsoleRun changes = RunConsoleProgram({L"changes", L"--summary"});
    EXPECT_EQ(changes.exitCode, 1);
    const std::string line = LastLine(changes.out);
    // The line is converted from UTF-8 first, so the bound is measured in wide characters and not
    // in bytes.
    EXPECT_LE(win::FromUtf8(line).size(), report::kSummaryLimit);
    EXPECT_TRUE(line.starts_with("300 added (A rather long name")) << line;
    // The counts after the shortened list must survive the cut: the 300 added names may not push
    // out the changed and removed parts.
    EXPECT_NE(line.find(" more), 0 changed, 1 removed (Gone) since "), std::string::npos) << line;

    const ConsoleRun listed = RunConsoleProgram({L"list", L"--summary"});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_NE(LastLine(listed.out).find(", 300 new since last look"), std::string::npos) << LastLine(listed.out);
}

TEST(LastLookConsole, ListVerifySummaryCountsTheUnsignedPrograms)
{
    ScopedStoreFile store;
    ScopedLastSeenFile record;
    TempFolder folder("nolt-unsigned-");
    const std::wstring program = UnsignedProgram(folder, L"version_0409.dll");
    ScratchKey key(HKEY_CURRENT_USER, kRunKey);
    key.SetString(L"Tool", L"\"" + program + L"\" /start");
    // Two entries start the same file with different arguments, and the summary is expected to say
    // 2: it counts entries, not distinct programs.
    key.SetString(L"Other", L"\"" + program + L"\" /other");

    const std::string verified = LastLine(RunConsoleProgram({L"list", L"--verify", L"--summary"}).out);
    EXPECT_NE(verified.find(", 2 unsigned"), std::string::npos) << verified;
    EXPECT_EQ(verified.find("new since last look"), std::string::npos) << "no record, so nothing to count";
    const std::string plain = LastLine(RunConsoleProgram({L"list", L"--summary"}).out);
    EXPECT_EQ(plain.find("unsigned"), std::string::npos) << "no publisher was asked: " << plain;
}

TEST(LastLookConsole, TheRecordIsOneOfTheProgramsOwnFilesThatNoListingReplaces)
{
    ScopedStoreFile store;
    ScopedLastSeenFile record;
    ASSERT_EQ(RunConsoleProgram({L"changes", L"--mark-seen"}).exitCode, 0);
    const std::string before = record.Bytes();

    const ConsoleRun run = RunConsoleProgram({L"list", L"--format", L"csv", L"--out", record.Path()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.error.find("the record of the entries this program last showed"), std::string::npos) << run.error;
    // The exit code and message alone would not show that the file was left untouched, so its
    // bytes are compared with those from before the refused run.
    EXPECT_EQ(record.Bytes(), before);
}

TEST(LastLookConsole, ItsOptionsAreItsOwn)
{
    // Each line pairs a command with an option or format it does not take, and all must end in
    // exit code 2.
    for (const std::vector<std::wstring>& line : std::vector<std::vector<std::wstring>>{
             {L"changes", L"--name", L"X"}, {L"changes", L"--all-users"}, {L"list", L"--mark-seen"},
             {L"changes", L"--format", L"xml"}}) {
        const ConsoleRun run = RunConsoleInProcess(line);
        EXPECT_EQ(run.exitCode, 2) << run.error;
    }
}

TEST(LastLookConsole, AProgramOfAnotherPublisherIsChangedWhenThePublishersAreAsked)
{
    ScopedStoreFile store;
    ScopedLastSeenFile record;
    TempFolder folder("nolt-publisher-");
    const std::wstring program = UnsignedProgram(folder, L"version_0409.dll");
    ScratchKey key(HKEY_CURRENT_USER, kRunKey);
    key.SetString(L"Tool", L"\"" + program + L"\" /start");
    // The record is made with --verify so that it holds a publisher for the later run to compare
    // with.
    ASSERT_EQ(RunConsoleProgram({L"changes", L"--mark-seen", L"--verify"}).exitCode, 0);

    // The same command starts a program that names another company.
    static_cast<void>(UnsignedProgram(folder, L"version_0411.dll"));
    EXPECT_EQ(RunConsoleProgram({L"changes"}).exitCode, 0) << "without --verify no publisher is known to differ";
    const ConsoleRun run = RunConsoleProgram({L"changes", L"--verify", L"--format", L"json"});
    EXPECT_EQ(run.exitCode, 1) << run.out;
    const nlohmann::json changes = nlohmann::json::parse(run.out);
    ASSERT_EQ(changes.size(), 1u) << run.out;
    EXPECT_EQ(changes[0].at("change"), "changed");
    const std::string before = changes[0].at("before").at("Publisher").get<std::string>();
    const std::string after = changes[0].at("after").at("Publisher").get<std::string>();
    EXPECT_TRUE(before.starts_with("Unsigned")) << before;
    EXPECT_TRUE(after.starts_with("Unsigned")) << after;
    // Both programs are unsigned and the command is unchanged, so the company named after
    // "Unsigned" is what sets the two sides apart.
    EXPECT_NE(before, after);
}
