// Publishers: the verdicts Wine gives for a program signed with a self-made certificate, the
// same program changed by one byte after signing, and one never signed (all made by
// make-signed.sh as the test starts); the catalog path and the faults Wine cannot make through
// a stand-in of the trust seam; the per-user cache; the work off the window's thread and its
// cancellation; and the console's --verify.
#include "entries/Publisher.h"
#include "entries/PublisherCache.h"
#include "entries/PublisherWork.h"
#include "locations/Catalogue.h"
#include "support/ConsoleProgram.h"
#include "support/Fixtures.h"
#include "support/MainDialogDriver.h"
#include "support/ScratchKey.h"
#include "support/TempFolder.h"
#include "ui/ListedRows.h"
#include "win/Files.h"
#include "win/Handles.h"
#include "win/Text.h"
#include "win/Trust.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <thread>

using namespace testing_support;
using entries::Publisher;
using entries::PublisherState;

namespace {

// The Unix path Wine maps a Windows path to, for the Unix tools that make the fixtures.
std::wstring UnixPathOf(const std::wstring& windowsPath)
{
    using ToUnix = char*(__cdecl*)(LPCWSTR);
    // Looked up at run time because the export is Wine's own: on Windows itself GetProcAddress
    // gives null and the caller gets an empty path. The step through void* keeps the compiler from
    // warning about a cast between unlike function types.
    const auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (toUnix == nullptr) {
        return {};
    }
    // The string comes back in a block of the process heap that belongs to the caller, hence the
    // HeapFree below.
    char* unix = toUnix(windowsPath.c_str());
    if (unix == nullptr) {
        return {};
    }
    // Copied before the block is freed; the result must not point into it.
    std::wstring path = win::FromUtf8(unix);
    ::HeapFree(::GetProcessHeap(), 0, unix);
    return path;
}

// Starts a Unix program from within the prefix (Wine runs a Unix binary named by its Z: path,
// but hands back no handle to wait on). Whether it could be started.
bool StartUnix(const std::wstring& commandLine)
{
    // CreateProcessW may write into its command line buffer, so it gets a copy of its own and not
    // the caller's const text.
    std::wstring line = commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return false;
    }
    // Closing both handles does not end the process. True therefore means only that it was
    // started; how it ended comes through the file WaitForMade reads.
    const win::UniqueKernelHandle owned{process.hProcess};
    const win::UniqueKernelHandle thread{process.hThread};
    return true;
}

// The exit code the fixture maker left, waited for up to 20 s; -1 when none came.
int WaitForMade(const std::wstring& madeFile)
{
    // 200 rounds of 100 ms make the 20 seconds, not counting the time the reads take.
    for (int i = 0; i < 200; ++i) {
        std::string bytes;
        // The closing newline marks the file as complete. Caught half written, as "1" without its
        // newline, it is left for the next round; "0\n" is read as 0. The test for empty must come
        // before back().
        if (win::ReadWholeFile(madeFile, bytes) == 0 && !bytes.empty() && bytes.back() == '\n') {
            return std::atoi(bytes.c_str());
        }
        ::Sleep(100);
    }
    // Not 0, so SetUpTestSuite counts a script that never finished as one that failed.
    return -1;
}

// Adds the quotes and escapes nothing, so the text must hold no quote of its own. Windows file
// names cannot, which is enough for the paths passed here.
std::wstring Quoted(const std::wstring& text)
{
    return L"\"" + text + L"\"";
}

// The signed fixtures, made once for the whole program.
class SignedFixtures : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. An assertion that fails here leaves s_made
    // false, and SetUp then fails each test instead of letting it run on files that are not there.
    static void SetUpTestSuite()
    {
        // Made before the script starts, because its path is the script's output folder and the
        // place where the exit code is waited for.
        s_folder = std::make_unique<TempFolder>("nolt-signed-");
        const std::wstring script = UnixPathOf(FixturePath(L"make-signed.sh"));
        const std::wstring source = UnixPathOf(FixturePath(L"record_start.exe"));
        const std::wstring out = UnixPathOf(s_folder->Path());
        ASSERT_FALSE(script.empty() || source.empty() || out.empty()) << "Wine names no Unix path";
        // The script gets two arguments: the program to start from and the folder to fill.
        ASSERT_TRUE(StartUnix(L"Z:\\bin\\sh " + Quoted(script) + L" " + Quoted(source) + L" " + Quoted(out)));
        const int code = WaitForMade(s_folder->File(L"made"));
        s_made = code == 0;
        EXPECT_EQ(code, 0) << "make-signed.sh failed or did not end";
    }
    // Let go of here and not when the program's static objects are destroyed, so the folder lives
    // exactly as long as the suite.
    static void TearDownTestSuite() { s_folder.reset(); }

    // A fatal failure in SetUp makes GoogleTest skip the test's body.
    void SetUp() override { ASSERT_TRUE(s_made) << "make-signed.sh did not make the fixtures"; }

    // Only builds a path; the file need not exist, and tests also use it to name caches and copies
    // of their own. The folder is shared by the whole suite, so a test that changes a program
    // first copies it under another name and leaves the three fixtures as they are.
    [[nodiscard]] static std::wstring Fixture(const wchar_t* name) { return s_folder->File(name); }

    static inline std::unique_ptr<TempFolder> s_folder;
    static inline bool s_made = false;
};

TEST_F(SignedFixtures, WineGivesEachFixtureItsVerdict)
{
    struct Case {
        const wchar_t* file;
        PublisherState state;
        const wchar_t* text;
    };
    // Wine trusts a self-made root that Windows would refuse (CERT_E_UNTRUSTEDROOT): see
    // docs/PUBLISHER.md.
    const Case cases[] = {
        {L"signed.exe", PublisherState::Signed, L"\u2713 Nolt Test Signer"},
        {L"tampered.exe", PublisherState::NotValid, L"Signature not valid: the file was changed after it was signed"},
        {L"unsigned.exe", PublisherState::Unsigned, L"Unsigned"},
    };
    for (const Case& c : cases) {
        // With no seam in place this goes through Wine's real trust calls, unlike the tests that
        // use StandInTrust.
        const Publisher publisher = entries::VerifyPublisher(Fixture(c.file));
        EXPECT_EQ(publisher.state, c.state) << win::ToUtf8(c.file);
        EXPECT_EQ(entries::PublisherText(publisher), c.text) << win::ToUtf8(c.file);
    }
    // No path is a state of its own with an empty text, distinct from a file that was looked at
    // and found unsigned.
    const Publisher none = entries::VerifyPublisher(L"");
    EXPECT_EQ(none.state, PublisherState::None);
    EXPECT_EQ(entries::PublisherText(none), L"");
}

TEST_F(SignedFixtures, AnUnsignedFileShowsTheCompanyItsVersionResourceClaims)
{
    const Publisher publisher = entries::VerifyPublisher(FixturePath(L"version_0409.dll"));
    EXPECT_EQ(publisher.state, PublisherState::Unsigned);
    // rfind with position 0 can match only at the very start, so this is a test for a prefix. What
    // follows the prefix is left open.
    EXPECT_EQ(entries::PublisherText(publisher).rfind(L"Unsigned: CompanyName", 0), 0u)
        << win::ToUtf8(entries::PublisherText(publisher));
}

// The catalogs and the answers Wine never gives, through the seam.
class StandInTrust final : public win::Trust {
public:
    // As they stand, the two answers say that neither the file nor a catalog has a signature,
    // which gives "Unsigned". A test overwrites them before anything is asked.
    win::TrustAnswer embedded{TRUST_E_NOSIGNATURE, {}};
    win::TrustAnswer catalog{TRUST_E_NOSIGNATURE, {}};
    // Atomic because worker threads raise it while the test's thread reads it.
    std::atomic<int> asked{0};
    HANDLE gate = nullptr;  // when set, each answer waits for it

    win::TrustAnswer Embedded(const std::wstring&) override
    {
        // Counted before the wait, so a count of 4 tells a test that four verifications have
        // begun, even while all of them are still held at the gate.
        ++asked;
        // The ten seconds keep a gate that is never opened from hanging the program. The result of
        // the wait is ignored: after a timeout the answer is given just the same.
        if (gate != nullptr) {
            ::WaitForSingleObject(gate, 10000);
        }
        return embedded;
    }
    // Neither counted nor held, so a program adds one to the count even when its embedded answer
    // leads on to the catalog.
    win::TrustAnswer Catalog(const std::wstring&) override { return catalog; }
};

// A stand-in in place whose every answer waits until the gate opens (or ten seconds pass).
struct GatedTrust {
    StandInTrust trust;
    // Manual reset and closed at first: one SetEvent lets every waiting worker through, and any
    // that comes later passes without waiting.
    win::UniqueKernelHandle gate{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    win::ScopedSeam<win::Trust> seam{trust};

    GatedTrust() { trust.gate = gate.get(); }
    void Open() const { ::SetEvent(gate.get()); }
};

// How long letting go of `owned` takes while the gate opens `after` that began.
template <class Owned>
std::chrono::steady_clock::duration TimedReset(std::unique_ptr<Owned>& owned, const GatedTrust& gated,
                                               std::chrono::milliseconds after)
{
    // The gate has to be opened from another thread, because reset() may block this one until the
    // gate opens.
    std::thread opener([&gated, after] {
        std::this_thread::sleep_for(after);
        gated.Open();
    });
    const auto before = std::chrono::steady_clock::now();
    owned.reset();
    // Taken before the join, so the opener's own time is not counted as part of the release.
    const auto took = std::chrono::steady_clock::now() - before;
    // Needed before returning: the opener uses `gated` by reference, and destroying a thread that
    // was not joined ends the program.
    opener.join();
    return took;
}

TEST_F(SignedFixtures, ACatalogVouchesForAFileWithoutASignatureOfItsOwn)
{
    struct Case {
        win::TrustAnswer embedded;
        win::TrustAnswer catalog;
        const wchar_t* text;
    };
    // Two embedded answers pass the question on to the catalog: no signature, and a file form that
    // cannot carry one. Any other failure in the table is final. The catalog's own failure is
    // reported in the same words as an embedded one, as the expired row shows, and 0x800B0999, a
    // status without words of its own, is shown as its number.
    const Case cases[] = {
        {{TRUST_E_NOSIGNATURE, {}}, {ERROR_SUCCESS, L"Catalog Signer"}, L"\u2713 Catalog Signer"},
        {{TRUST_E_SUBJECT_FORM_UNKNOWN, {}}, {ERROR_SUCCESS, L"Catalog Signer"}, L"\u2713 Catalog Signer"},
        {{TRUST_E_NOSIGNATURE, {}}, {CERT_E_EXPIRED, L"Old"}, L"Signature not valid: a certificate has expired"},
        // An embedded signature is judged on its own: the catalog is not asked to overrule it.
        {{CERT_E_UNTRUSTEDROOT, L"Self"}, {ERROR_SUCCESS, L"Catalog Signer"},
         L"Signature not valid: its root certificate is not trusted"},
        {{TRUST_E_EXPLICIT_DISTRUST, L"Bad"}, {TRUST_E_NOSIGNATURE, {}}, L"Signature not valid: its signer is distrusted"},
        {{static_cast<LONG>(0x800B0999), {}}, {TRUST_E_NOSIGNATURE, {}}, L"Signature not valid: error 0x800B0999"},
        {{TRUST_E_NOSIGNATURE, {}}, {TRUST_E_NOSIGNATURE, {}}, L"Unsigned"},
    };
    for (const Case& c : cases) {
        StandInTrust trust;
        trust.embedded = c.embedded;
        trust.catalog = c.catalog;
        const win::ScopedSeam<win::Trust> seam(trust);
        EXPECT_EQ(entries::PublisherText(entries::VerifyPublisher(Fixture(L"unsigned.exe"))), c.text);
    }
}

TEST_F(SignedFixtures, TheReportsCarrySignerAndStatusApart)
{
    const Publisher signedOne{PublisherState::Signed, L"Nolt Test Signer", {}};
    // The third field depends on the state: here it is the reason the signature is not valid, in
    // the unsigned one below it is the company the file claims.
    const Publisher changed{PublisherState::NotValid, L"Nolt Test Signer", L"the file was changed after it was signed"};
    const Publisher unsignedOne{PublisherState::Unsigned, {}, L"Contoso"};
    EXPECT_EQ(entries::SignerText(signedOne), L"Nolt Test Signer");
    EXPECT_EQ(entries::SignatureStatusText(signedOne), L"Valid");
    EXPECT_EQ(entries::SignerText(changed), L"Nolt Test Signer");
    EXPECT_EQ(entries::SignatureStatusText(changed), L"Not valid: the file was changed after it was signed");
    // The claimed company must not turn up as a signer: "Contoso" is only what the file says of
    // itself.
    EXPECT_EQ(entries::SignerText(unsignedOne), L"");
    EXPECT_EQ(entries::SignatureStatusText(unsignedOne), L"Unsigned");
    // A default Publisher has no status at all, where an unsigned file has the status "Unsigned".
    EXPECT_EQ(entries::SignatureStatusText(Publisher{}), L"");
}

// Moves the file's last write time an hour ahead and leaves its contents alone, so that only the
// time can make a cached answer stale.
void Touch(const std::wstring& path)
{
    // The right to write attributes is enough for SetFileTime; the data is not opened for writing.
    const win::UniqueKernelHandle file{
        ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)};
    // A failed assertion leaves only this helper; the calling test goes on and fails at its own
    // checks.
    ASSERT_TRUE(file);
    FILETIME later{};
    ::GetSystemTimeAsFileTime(&later);
    // A FILETIME counts steps of 100 ns in two 32-bit halves. Adding to the joined 64-bit value
    // carries from the low half into the high one; an hour is 10,000,000 × 3600 = 36,000,000,000
    // steps, more than the low half can hold.
    ULARGE_INTEGER value{{later.dwLowDateTime, later.dwHighDateTime}};
    value.QuadPart += 10'000'000ULL * 3600;  // an hour on: a time no earlier write can have had
    later = {value.LowPart, value.HighPart};
    // The two null pointers leave the creation and access times as they are.
    ASSERT_TRUE(::SetFileTime(file.get(), nullptr, nullptr, &later));
}

TEST_F(SignedFixtures, ASecondStartVerifiesNothingThatDidNotChange)
{
    const std::wstring cacheFile = Fixture(L"cache.json");
    const std::wstring program = Fixture(L"cached.exe");
    // A copy, because the test later touches this file and then overwrites it, and other tests
    // still need signed.exe unchanged.
    ASSERT_TRUE(::CopyFileW(Fixture(L"signed.exe").c_str(), program.c_str(), FALSE));
    {
        entries::PublisherCache first(cacheFile);
        EXPECT_EQ(first.Get(program).state, PublisherState::Signed);
        EXPECT_EQ(first.Get(program).state, PublisherState::Signed);
        EXPECT_EQ(first.VerifiedCount(), 1u) << "asked twice, verified once";
        // Each block below opens a new cache on the same file, as a new start of the program
        // would, so the answer reaches the next one only through what is saved here.
        ASSERT_EQ(first.Save(), 0u);
    }
    {
        entries::PublisherCache second(cacheFile);
        // Known only looks up, while Get verifies when there is no valid answer. Asking Known
        // first shows that the answer came from the file.
        EXPECT_EQ(second.Known(program), (Publisher{PublisherState::Signed, L"Nolt Test Signer", {}}));
        EXPECT_EQ(second.Get(program).state, PublisherState::Signed);
        EXPECT_EQ(second.VerifiedCount(), 0u) << "the second start verified a file that did not change";
    }
    Touch(program);
    {
        // This cache is not saved, so the fourth one below again starts from what the first one
        // wrote.
        entries::PublisherCache third(cacheFile);
        EXPECT_FALSE(third.Known(program)) << "a touched file kept its old answer";
        EXPECT_EQ(third.Get(program).state, PublisherState::Signed);
        EXPECT_EQ(third.VerifiedCount(), 1u);
    }
    // Another file copied over the same path has another size and id: it is verified again.
    ASSERT_TRUE(::CopyFileW(Fixture(L"tampered.exe").c_str(), program.c_str(), FALSE));
    // The stored answer says Signed; only a new verification can give NotValid for this path.
    entries::PublisherCache fourth(cacheFile);
    EXPECT_EQ(fourth.Get(program).state, PublisherState::NotValid);
}

TEST_F(SignedFixtures, TheAnswersOfFilesGoneLeaveTheCacheFile)
{
    const std::wstring cacheFile = Fixture(L"pruned.json");
    const std::wstring kept = Fixture(L"kept.exe");
    const std::wstring gone = Fixture(L"gone.exe");
    ASSERT_TRUE(::CopyFileW(Fixture(L"signed.exe").c_str(), kept.c_str(), FALSE));
    ASSERT_TRUE(::CopyFileW(Fixture(L"unsigned.exe").c_str(), gone.c_str(), FALSE));
    {
        entries::PublisherCache cache(cacheFile);
        static_cast<void>(cache.Get(kept));
        static_cast<void>(cache.Get(gone));
        ASSERT_EQ(cache.Save(), 0u);
    }
    // Looks for the bare file name in the raw bytes. A full path would not be found as it is
    // written, because JSON escapes its backslashes.
    const auto holds = [&cacheFile](const wchar_t* name) {
        std::string bytes;
        EXPECT_EQ(win::ReadWholeFile(cacheFile, bytes), 0u);
        return bytes.find(win::ToUtf8(name)) != std::string::npos;
    };
    // Without this the check after the deletion would also pass if the answer had never been
    // stored.
    ASSERT_TRUE(holds(L"gone.exe"));
    ASSERT_TRUE(::DeleteFileW(gone.c_str()));
    {
        // Nothing is asked about gone.exe in this cache, so it is Save itself that has to notice
        // the file is missing and leave its answer out.
        entries::PublisherCache cache(cacheFile);
        EXPECT_TRUE(cache.Known(kept));
        ASSERT_EQ(cache.Save(), 0u);
    }
    EXPECT_FALSE(holds(L"gone.exe"));
    EXPECT_TRUE(holds(L"kept.exe"));
}

TEST_F(SignedFixtures, ACacheFileThatCannotBeReadIsACacheOfNothing)
{
    const std::wstring program = Fixture(L"signed.exe");
    // In turn: no bytes at all, text that is not JSON, a path that is a number, an object where a
    // list belongs, and an entry whose state is 99.
    const std::string damaged[] = {"", "not json", "[{\"path\": 1}]", "{\"a\": 2}", "[{\"path\":\"x\",\"state\":99}]"};
    for (const std::string& bytes : damaged) {
        const std::wstring cacheFile = Fixture(L"damaged.json");
        ASSERT_EQ(win::ReplaceWholeFile(cacheFile, bytes), 0u);
        entries::PublisherCache cache(cacheFile);
        EXPECT_EQ(cache.Get(program).state, PublisherState::Signed) << bytes;
        // One verification shows that nothing was taken from the damaged bytes.
        EXPECT_EQ(cache.VerifiedCount(), 1u) << bytes;
        EXPECT_EQ(cache.Save(), 0u);
        // Opened afresh, so the answer can only come from the file that Save has just written over
        // the damaged one.
        entries::PublisherCache again(cacheFile);
        EXPECT_TRUE(again.Known(program)) << "the damaged file was not replaced: " << bytes;
    }
}

// Waits for `done` for up to five seconds, handling this thread's messages as the window's
// loop would: a list starts its work on its timer.
template <class Done>
bool WaitFor(Done done)
{
    // 500 rounds of 10 ms. The condition is tested before the first sleep, so one that already
    // holds costs no time.
    for (int i = 0; i < 500; ++i) {
        if (done()) {
            return true;
        }
        MainDialogDriver::PumpMessages();
        ::Sleep(10);
    }
    // One more look, for a condition that came true during the last sleep.
    return done();
}

TEST_F(SignedFixtures, WorkOffTheWindowsThreadAnswersEachProgramOnce)
{
    const auto cache = std::make_shared<entries::PublisherCache>();
    std::atomic<int> answered{0};
    // The callback may run on a worker's thread, hence the atomic counter.
    entries::PublisherWork work(cache, [&answered] { ++answered; });
    const std::wstring files[] = {Fixture(L"signed.exe"), Fixture(L"tampered.exe"), Fixture(L"unsigned.exe")};
    for (const std::wstring& file : files) {
        // Ask does not wait: with no answer yet it queues the program and returns nothing. The
        // second Ask must not queue it again, which the counts below confirm: six asks, three
        // answers, three verifications.
        EXPECT_FALSE(work.Ask(file)) << "answered before it was verified";
        EXPECT_FALSE(work.Ask(file));
    }
    ASSERT_TRUE(WaitFor([&] { return work.IsIdle(); }));
    // Ask returns something that may be empty. It is dereferenced here only because the work is
    // idle, so each file has its answer by now.
    EXPECT_EQ(work.Ask(files[0])->state, PublisherState::Signed);
    EXPECT_EQ(work.Ask(files[1])->state, PublisherState::NotValid);
    EXPECT_EQ(work.Ask(files[2])->state, PublisherState::Unsigned);
    EXPECT_EQ(answered.load(), 3);
    EXPECT_EQ(cache->VerifiedCount(), 3u) << "a program asked twice was verified twice";
}

TEST_F(SignedFixtures, ClosingWithWorkInFlightWaitsForOneFileAndDropsTheQueue)
{
    GatedTrust gated;
    const StandInTrust& trust = gated.trust;
    const auto cache = std::make_shared<entries::PublisherCache>();
    std::vector<std::wstring> programs;
    for (int i = 0; i < 20; ++i) {
        // Twenty paths and not one path twenty times, because a program asked for again is not
        // queued again.
        const std::wstring copy = Fixture((L"queued" + std::to_wstring(i) + L".exe").c_str());
        ASSERT_TRUE(::CopyFileW(Fixture(L"unsigned.exe").c_str(), copy.c_str(), FALSE));
        programs.push_back(copy);
    }
    // No callback, and two workers: two programs are held at the gate and eighteen stay in the
    // queue.
    auto work = std::make_unique<entries::PublisherWork>(cache, nullptr, 2);
    for (const std::wstring& program : programs) {
        static_cast<void>(work->Ask(program));
    }
    ASSERT_TRUE(WaitFor([&] { return trust.asked.load() == 2; })) << "the two workers did not start";
    // The gate opens 200 ms into the close. The two workers then finish their files; were the
    // queue still worked off, the count would rise above 2.
    const auto took = TimedReset(work, gated, std::chrono::milliseconds(200));
    EXPECT_EQ(trust.asked.load(), 2) << "queued programs were verified after the close";
    EXPECT_LT(took, std::chrono::seconds(5));
}

TEST_F(SignedFixtures, AVerificationThatDoesNotEndHoldsUpACloseOnlyUpToItsBound)
{
    GatedTrust gated;
    const StandInTrust& trust = gated.trust;
    const auto cache = std::make_shared<entries::PublisherCache>();
    auto work = std::make_unique<entries::PublisherWork>(cache, nullptr, 1);
    static_cast<void>(work->Ask(Fixture(L"unsigned.exe")));
    ASSERT_TRUE(WaitFor([&] { return trust.asked.load() == 1; }));
    // Timed by hand and not with TimedReset, because here the gate stays closed during the whole
    // release.
    const auto before = std::chrono::steady_clock::now();
    work.reset();
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_GE(took, entries::PublisherWork::kStopBound - std::chrono::milliseconds(100));
    EXPECT_LT(took, entries::PublisherWork::kStopBound + std::chrono::seconds(2));
    // The worker left behind still holds the cache; it lets go once its file is answered.
    EXPECT_GT(cache.use_count(), 1);
    gated.Open();
    EXPECT_TRUE(WaitFor([&] { return cache.use_count() == 1; })) << "the worker left behind did not end";
    EXPECT_EQ(cache->Known(Fixture(L"unsigned.exe"))->state, PublisherState::Unsigned)
        << "the answer of the worker left behind was not kept";
}

// A list of the dialog's kind, fed with rows whose programs are the fixtures.
entries::Rows RunRows(const std::vector<std::wstring>& programs)
{
    entries::Rows rows;
    // Takes the first enabled location that lies in the registry. Were there none, the rows would
    // keep a null location.
    const locations::Node* run = nullptr;
    for (const locations::Node& node : locations::Nodes()) {
        if (node.registry != nullptr && node.side == locations::Side::Enabled) {
            run = &node;
            break;
        }
    }
    for (const std::wstring& program : programs) {
        entries::EntryRow row;
        row.location = run;
        row.name = program;
        row.command = L"\"" + program + L"\"";
        // Marks the program as not yet looked for, so whether the file exists is found out later;
        // that is how missing.exe can be a row like the others.
        row.program = entries::Program::ToLookUp;
        rows.emplace_back(std::move(row));
    }
    return rows;
}

// The publisher comes last but for the seen mark.
size_t PublisherColumn(const ListedRows& rows)
{
    const auto columns = rows.Columns();
    EXPECT_EQ(columns[columns.size() - 2].id, report::ColumnId::Publisher) << "the publisher is not before the seen mark";
    EXPECT_EQ(columns.back().id, report::ColumnId::Seen);
    // An index into the columns, counted from the end, so it stays right when columns are added in
    // front.
    return columns.size() - 2;
}

TEST_F(SignedFixtures, AListShowsCheckingFirstAndEachAnswerAsItComes)
{
    // The rows need only some window for their timer, so a plain STATIC control without a parent
    // will do.
    const HWND list = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    {
        // The inner block destroys the rows before their window goes.
        ListedRows rows(report::EntryListColumns());
        const auto cache = std::make_shared<entries::PublisherCache>();
        rows.ShowPublishersIn(list, cache);
        rows.Replace(RunRows({Fixture(L"signed.exe"), Fixture(L"tampered.exe"), Fixture(L"missing.exe")}));
        const size_t column = PublisherColumn(rows);
        // Reading the cell is what asks for the publisher; a row whose cell is not read does not
        // get its program verified here.
        EXPECT_EQ(rows.CellText(0, column), L"Checking\u2026");
        EXPECT_EQ(rows.CellText(1, column), L"Checking\u2026");
        EXPECT_EQ(rows.CellText(2, column), L"") << "a program not found shows nothing";
        ASSERT_TRUE(WaitFor([&] { return rows.ArePublishersIn(); }));
        EXPECT_EQ(rows.CellText(0, column), L"\u2713 Nolt Test Signer");
        EXPECT_EQ(rows.CellText(1, column).rfind(L"Signature not valid: ", 0), 0u);
        // A refresh starts over: the new rows ask again, and the cache answers for the file
        // that did not change without verifying it again.
        rows.Replace(RunRows({Fixture(L"signed.exe")}));
        // Called only to ask. The text is not checked, because the cache may answer at once or a
        // little later.
        static_cast<void>(rows.CellText(0, column));
        ASSERT_TRUE(WaitFor([&] { return rows.ArePublishersIn(); }));
        EXPECT_EQ(rows.CellText(0, column), L"\u2713 Nolt Test Signer");
        // One each for signed.exe and tampered.exe; neither the missing file nor the refresh adds
        // to it.
        EXPECT_EQ(cache->VerifiedCount(), 2u);
    }
    ::DestroyWindow(list);
}

TEST_F(SignedFixtures, ARefreshWithWorkInFlightDropsTheOldRowsQueueAndWaitsForNoFile)
{
    GatedTrust gated;
    const StandInTrust& trust = gated.trust;
    const HWND list = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    std::vector<std::wstring> programs;
    for (int i = 0; i < 12; ++i) {
        const std::wstring copy = Fixture((L"refresh" + std::to_wstring(i) + L".exe").c_str());
        ASSERT_TRUE(::CopyFileW(Fixture(L"unsigned.exe").c_str(), copy.c_str(), FALSE));
        programs.push_back(copy);
    }
    {
        ListedRows rows(report::EntryListColumns());
        rows.ShowPublishersIn(list, std::make_shared<entries::PublisherCache>());
        rows.Replace(RunRows(programs));
        const size_t column = PublisherColumn(rows);
        // Reading all twelve cells asks for all twelve programs. With the gate closed none can be
        // answered, so each must say that it is being checked.
        for (size_t row = 0; row < programs.size(); ++row) {
            EXPECT_EQ(rows.CellText(row, column), L"Checking\u2026");
        }
        // Four workers are held at the gate, which leaves eight programs in the queue.
        ASSERT_TRUE(WaitFor([&] { return trust.asked.load() == 4; }));
        // Four files stuck in verification: the refresh goes on without them.
        const auto before = std::chrono::steady_clock::now();
        rows.Replace(RunRows({programs[0]}));
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1)) << "the refresh waited";
        EXPECT_EQ(rows.CellText(0, column), L"Checking\u2026") << "the new rows ask again";
        // The fifth call is programs[0] once more: its first verification has not ended, so the
        // cache has no answer to give the new row.
        ASSERT_TRUE(WaitFor([&] { return trust.asked.load() == 5; }));
        gated.Open();
        ASSERT_TRUE(WaitFor([&] { return rows.ArePublishersIn(); }));
        EXPECT_EQ(rows.CellText(0, column), L"Unsigned");
        ::Sleep(200);
        // The 200 ms give leftover workers time to go on. Had the eight old programs stayed
        // queued, the count would have passed 5.
        EXPECT_EQ(trust.asked.load(), 5) << "the old rows' queue was verified after the refresh";
    }
    ::DestroyWindow(list);
}

// The real window: with every worker stuck in a verification it still refreshes at once, and
// closing it drops the queue and waits for the stuck files only.
TEST_F(SignedFixtures, TheWindowAnswersWhileVerificationsAreStuckAndItsCloseDropsTheQueue)
{
    GatedTrust gated;
    const StandInTrust& trust = gated.trust;
    // The entries go into the real Run key of the user, because the window reads its lists from
    // there.
    ScratchKey run(HKEY_CURRENT_USER, locations::kRunKey64);
    for (int i = 0; i < 12; ++i) {
        const std::wstring copy = Fixture((L"window" + std::to_wstring(i) + L".exe").c_str());
        ASSERT_TRUE(::CopyFileW(Fixture(L"unsigned.exe").c_str(), copy.c_str(), FALSE));
        run.SetString(L"Entry " + std::to_wstring(i), Quoted(copy));
    }
    const std::wstring runLeaf = kEnabledRegistry + L"CurrentUser\\Run\\64Bit\\";
    // Held by pointer so that TimedReset can close the window while it measures.
    auto driver = std::make_unique<MainDialogDriver>();
    driver->SelectNode(runLeaf);
    const std::vector<Row> shown = MainDialogDriver::Rows(driver->Dialog().m_listEntries);
    ASSERT_EQ(shown.size(), 12u);
    EXPECT_EQ(shown[0].back(), L"Checking\u2026");
    ASSERT_TRUE(WaitFor([&] { return trust.asked.load() == 4; })) << "the four workers did not start";

    const auto refreshed = std::chrono::steady_clock::now();
    // Choosing another node and coming back makes the window list the key again, as a refresh
    // does.
    driver->SelectNode(kEnabledRegistry);
    driver->SelectNode(runLeaf);
    EXPECT_LT(std::chrono::steady_clock::now() - refreshed, std::chrono::seconds(1)) << "a refresh waited";
    EXPECT_EQ(MainDialogDriver::Rows(driver->Dialog().m_listEntries).size(), 12u);
    // The first four are still stuck, so the new rows must have workers of their own: 4 + 4 = 8.
    ASSERT_TRUE(WaitFor([&] { return trust.asked.load() == 8; })) << "the new rows' workers did not start";

    const auto took = TimedReset(driver, gated, std::chrono::milliseconds(300));
    EXPECT_LT(took, entries::PublisherWork::kStopBound + std::chrono::seconds(1));
    ::Sleep(200);
    // Twelve rows with four workers leave eight programs queued at the close; any of them verified
    // afterwards would raise the count above 8.
    EXPECT_EQ(trust.asked.load(), 8) << "queued programs were verified after the close";
}

TEST_F(SignedFixtures, TheConsoleVerifiesOnlyWhenAsked)
{
    ScratchKey run(HKEY_CURRENT_USER, locations::kRunKey64);
    run.SetString(L"Signed fixture", Quoted(Fixture(L"signed.exe")));
    const std::wstring location = L"Startup Entries\\Enabled Entries\\Registry\\CurrentUser\\Run\\64Bit\\";
    const ConsoleRun verified = RunConsoleProgram({L"list", L"--location", location, L"--verify"});
    ASSERT_EQ(verified.exitCode, 0) << verified.error;
    EXPECT_NE(verified.out.find(win::ToUtf8(L"Publisher:  \u2713 Nolt Test Signer")), std::string::npos) << verified.out;
    const ConsoleRun plain = RunConsoleProgram({L"list", L"--location", location});
    ASSERT_EQ(plain.exitCode, 0) << plain.error;
    // Without --verify the mark must not appear, although the same entry is listed.
    EXPECT_EQ(plain.out.find(win::ToUtf8(L"\u2713")), std::string::npos) << plain.out;
    const ConsoleRun csv = RunConsoleProgram({L"list", L"--location", location, L"--verify", L"--format", L"csv"});
    ASSERT_EQ(csv.exitCode, 0) << csv.error;
    // The first line of the output; with no newline in it this would be the whole text.
    const std::string header = csv.out.substr(0, csv.out.find('\n'));
    // The commas on both sides also pin down the neighbours, so a column moved elsewhere fails
    // here too.
    EXPECT_NE(header.find(",Package,Signer,Signature status,"), std::string::npos) << header;
    EXPECT_NE(csv.out.find("Nolt Test Signer,Valid"), std::string::npos) << csv.out;
}

} // namespace
