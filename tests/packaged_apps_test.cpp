// Packaged apps' startup tasks: found through the user's package repository and the manifests it
// names, with the State Windows keeps per task; Disable and Enable write it and read it back, and
// a state set by policy or not understood is never written over.
#include "entries/PackagedTasks.h"
#include "locations/AppManifest.h"
#include "locations/PackageRepository.h"
#include "locations/StartupTaskState.h"
#include "support/FaultyRegistry.h"
#include "support/PackagedApps.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using entries::PackagedTask;
using locations::TaskChangeOutcome;
using locations::TaskState;
using testing_support::FaultyRegistry;
using testing_support::ManifestXml;
using testing_support::PackagedApps;
using testing_support::RegistryOp;

namespace {

constexpr wchar_t kChat[] = L"Contoso.Chat_1.2.3.0_x64__8wekyb3d8bbwe";
// The family name the reader has to derive from kChat. The tests set and look up states under it.
constexpr wchar_t kChatFamily[] = L"Contoso.Chat_8wekyb3d8bbwe";

// A package-native task (uap5) with the extension's own executable, and a desktop app's task
// (desktop) whose executable is its application's; what is not a startup task is not listed.
const std::string kChatApplications = R"(
    <Application Id="Chat" Executable="Chat.exe" EntryPoint="Contoso.Chat.App">
      <uap:VisualElements DisplayName="Contoso Chat" Description="Chat" BackgroundColor="transparent"
                          Square150x150Logo="Assets\Square150.png" Square44x44Logo="Assets\Square44.png"/>
      <Extensions>
        <uap:Extension Category="windows.protocol"><uap:Protocol Name="contoso-chat"/></uap:Extension>
        <uap5:Extension Category="windows.startupTask" Executable="bin/ChatTray.exe" EntryPoint="Windows.FullTrustApplication">
          <uap5:StartupTask TaskId="ChatTray" Enabled="true" DisplayName="Chat in the tray"/>
        </uap5:Extension>
      </Extensions>
    </Application>
    <Application Id="Sync" Executable="Sync\Sync.exe" EntryPoint="Windows.FullTrustApplication">
      <uap:VisualElements DisplayName="Contoso Sync" Description="Sync" BackgroundColor="transparent"
                          Square150x150Logo="Assets\Square150.png" Square44x44Logo="Assets\Square44.png"/>
      <Extensions>
        <desktop:Extension Category="windows.startupTask">
          <desktop:StartupTask TaskId="SyncAtLogon" Enabled="false" DisplayName="Sync at logon"/>
        </desktop:Extension>
        <uap5:Extension Category="windows.appExecutionAlias" Executable="Sync\Sync.exe" EntryPoint="Windows.FullTrustApplication">
          <uap5:StartupTask TaskId="NotAStartupTask" Enabled="true" DisplayName="Misplaced"/>
        </uap5:Extension>
      </Extensions>
    </Application>)";

// Returns a pointer into the vector passed in, or nullptr when no row has the id. The vector must
// outlive the pointer, so the tests keep the read result in a local variable.
const PackagedTask* FindTask(const std::vector<PackagedTask>& rows, const std::wstring& taskId)
{
    const auto found =
        std::find_if(rows.begin(), rows.end(), [&taskId](const PackagedTask& row) { return row.taskId == taskId; });
    return found == rows.end() ? nullptr : &*found;
}

// The bytes of a DWORD in the machine's own order, as the registry stores them: 2 becomes 02 00 00
// 00. Comparing whole vectors also checks the size.
std::vector<BYTE> DwordBytes(DWORD value)
{
    std::vector<BYTE> bytes(sizeof(value));
    std::memcpy(bytes.data(), &value, sizeof(value));
    return bytes;
}

// The first string of the system's shell32.dll, and the indirect string that names it.
std::pair<std::wstring, std::wstring> ShellString()
{
    wchar_t system[MAX_PATH] = {};
    ::GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring library = std::wstring(system) + L"\\shell32.dll";
    // Loaded as a data file: its resources can be read, but none of its code is run.
    const HMODULE shell = ::LoadLibraryExW(library.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // String ids are 16-bit numbers, so the search ends at 65535. It stops at the first id that
    // has a text, and is skipped altogether if the library did not load.
    for (UINT id = 1; shell != nullptr && id < 65536; ++id) {
        wchar_t text[512] = {};
        if (::LoadStringW(shell, id, text, 512) > 0) {
            ::FreeLibrary(shell);
            // An indirect string is an at sign, the library's path, a comma and the negated
            // resource id, so id 5 would end in ",-5". The text was copied into the local buffer,
            // so it is still valid after the library is freed.
            return {L"@" + library + L",-" + std::to_wstring(id), text};
        }
    }
    // Reached when the library did not load or no id had a text. The empty pair makes the caller's
    // assertion on the resolved text stop that test.
    ADD_FAILURE() << "shell32.dll has no string";
    return {};
}

} // namespace

TEST(PackagedApps, ListsEveryStartupTaskOfEveryPackageWithItsAppExecutableAndDefault)
{
    PackagedApps apps;
    const std::wstring chatFolder = apps.Install(kChat, ManifestXml("Contoso.Chat", kChatApplications));
    // This package declares no extensions. It must add neither a row nor a problem.
    apps.Install(L"Contoso.Notes_2.0.0.0_neutral__8wekyb3d8bbwe",
                 ManifestXml("Contoso.Notes", R"(<Application Id="Notes" Executable="Notes.exe" EntryPoint="Notes.App"/>)"));

    const entries::PackagedTasksRead read = entries::ReadPackagedTasks();
    EXPECT_EQ(read.error, 0u);
    EXPECT_TRUE(read.problems.empty());
    // The category of the extension decides, not the element inside it: the StartupTask placed
    // under windows.appExecutionAlias is not counted. The assertion is fatal because rows 0 and 1
    // are used below.
    ASSERT_EQ(read.rows.size(), 2u) << "two startup tasks; the other extensions and package are none";

    const PackagedTask& tray = read.rows[0];
    EXPECT_EQ(tray.taskId, L"ChatTray");
    EXPECT_EQ(tray.appName, L"Contoso Chat");
    EXPECT_EQ(tray.taskName, L"Chat in the tray");
    // The extension names its own executable, which goes before the application's Chat.exe. The
    // manifest's forward slash in bin/ChatTray.exe comes out as a backslash.
    EXPECT_EQ(tray.executable, chatFolder + L"\\bin\\ChatTray.exe");
    EXPECT_EQ(tray.entryPoint, L"Windows.FullTrustApplication");
    EXPECT_EQ(tray.fullName, kChat);
    EXPECT_EQ(tray.familyName, kChatFamily);
    EXPECT_EQ(tray.packageFolder, chatFolder);
    EXPECT_EQ(tray.appId, L"Chat");
    EXPECT_TRUE(tray.enabledByDefault);
    EXPECT_EQ(tray.state.state, TaskState::Default);
    // StartsAtLogon gives an optional, empty when the state is not understood. It is compared with
    // true, since a plain truth test would also pass for an optional that holds false.
    EXPECT_EQ(tray.StartsAtLogon(), true);

    const PackagedTask& sync = read.rows[1];
    EXPECT_EQ(sync.taskId, L"SyncAtLogon");
    EXPECT_EQ(sync.appName, L"Contoso Sync");
    EXPECT_EQ(sync.executable, chatFolder + L"\\Sync\\Sync.exe") << "the application's executable";
    // The extension has no EntryPoint and stays without one: unlike the executable, it is not
    // taken over from the application.
    EXPECT_EQ(sync.entryPoint, L"");
    EXPECT_FALSE(sync.enabledByDefault);
    EXPECT_EQ(sync.StartsAtLogon(), false);
    // The text needs the manifest's default as well as the state, because a task without a stored
    // state follows that default.
    EXPECT_EQ(locations::TaskStateText(sync.state, sync.enabledByDefault), L"Disabled (the app's default)");
}

TEST(PackagedApps, APackageThatCannotBeReadIsNamedWithWhyAndTheOthersAreListed)
{
    // Four packages each fail in a different way and a good one is installed last, so its two rows
    // show that the earlier failures did not end the reading.
    PackagedApps apps;
    apps.InstallWithoutFolder(L"Broken.NoFolder_1.0.0.0_x64__8wekyb3d8bbwe");
    const std::wstring missing = apps.InstallWithoutManifest(L"Broken.NoManifest_1.0.0.0_x64__8wekyb3d8bbwe");
    // Not well-formed: Extension is still open when Package is closed, so the parser itself has to
    // refuse it.
    apps.Install(L"Broken.BadXml_1.0.0.0_x64__8wekyb3d8bbwe", "<?xml version=\"1.0\"?>\n<Package>\n<Extension Category=\"windows.startupTask\">\n</Package>\n");
    // Well-formed, but in the namespace of an older manifest schema. It must be reported as such
    // and not pass for a package without tasks.
    apps.Install(L"Broken.OldSchema_1.0.0.0_x64__8wekyb3d8bbwe",
                 R"(<Package xmlns="http://schemas.microsoft.com/appx/2010/manifest"><Extension Category="windows.startupTask"/></Package>)");
    apps.Install(kChat, ManifestXml("Contoso.Chat", kChatApplications));

    const entries::PackagedTasksRead read = entries::ReadPackagedTasks();
    EXPECT_EQ(read.rows.size(), 2u);
    // Problems are kept per package, apart from the error of the whole read, which tells that the
    // repository could not be listed.
    ASSERT_EQ(read.problems.size(), 4u);
    // Finds a package's reason by its full name. When there is none, it returns words that match
    // no expected reason, so the failure message shows that the package was not reported.
    const auto reasonOf = [&read](const std::wstring& fullName) {
        for (const entries::PackageProblem& problem : read.problems) {
            if (problem.fullName == fullName) {
                return problem.reason;
            }
        }
        return std::wstring(L"(not named)");
    };
    EXPECT_EQ(reasonOf(L"Broken.NoFolder_1.0.0.0_x64__8wekyb3d8bbwe"), L"it has no PackageRootFolder");
    const std::wstring noManifest = reasonOf(L"Broken.NoManifest_1.0.0.0_x64__8wekyb3d8bbwe");
    // The end of the sentence is taken from the system at run time, so the comparison holds in
    // whatever language the system words its errors.
    EXPECT_EQ(noManifest, L"its manifest " + missing + L"\\AppxManifest.xml could not be read: " +
                              win::SystemErrorText(ERROR_FILE_NOT_FOUND));
    // The parser's words (Windows' name the line; Wine's say "error").
    const std::wstring badXml = reasonOf(L"Broken.BadXml_1.0.0.0_x64__8wekyb3d8bbwe");
    const std::wstring lead = L"could not be read: ";
    ASSERT_NE(badXml.find(lead), std::wstring::npos) << badXml;
    // Only checks that some text follows the lead, as the parser's wording differs between
    // systems.
    EXPECT_GT(badXml.size(), badXml.find(lead) + lead.size()) << badXml;
    EXPECT_NE(reasonOf(L"Broken.OldSchema_1.0.0.0_x64__8wekyb3d8bbwe").find(L"Windows 10 manifest schema"),
              std::wstring::npos);
}

TEST(PackagedApps, DisplayNamesAreResolvedAndShownAsWrittenWhenTheyCannotBe)
{
    const auto [indirect, resolved] = ShellString();
    // Stops here if no string was found, since an empty text would prove nothing about resolving.
    ASSERT_FALSE(resolved.empty());
    struct Case {
        std::wstring written;
        std::wstring shown;
    };
    // Each case pairs the text written in a manifest with the text to show. Only the second can be
    // resolved; a plain name and the two unresolvable references must come back unchanged and not
    // as an empty cell.
    const Case cases[] = {
        {L"Plain Name", L"Plain Name"},
        {indirect, resolved},
        // Wine has no package resources: the reference is shown as the manifest holds it.
        {L"ms-resource:AppDisplayName", L"ms-resource:AppDisplayName"},
        {L"@{Contoso.Gone_1.0.0.0_x64__8wekyb3d8bbwe?ms-resource://Contoso.Gone/resources/Name}",
         L"@{Contoso.Gone_1.0.0.0_x64__8wekyb3d8bbwe?ms-resource://Contoso.Gone/resources/Name}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(locations::ManifestText(c.written, kChat, L"Contoso.Chat"), c.shown);
    }

    // Through the reader: the task's name resolved, and an application without visual elements
    // named by its package's display name.
    PackagedApps apps;
    std::string indirectUtf8(indirect.begin(), indirect.end());  // a path of the prefix: ASCII
    // The application has no VisualElements, so the row's app name has to come from the package's
    // display name, the last argument here.
    apps.Install(kChat, ManifestXml("Contoso.Chat", R"(
    <Application Id="Chat" Executable="Chat.exe" EntryPoint="Windows.FullTrustApplication">
      <Extensions>
        <uap5:Extension Category="windows.startupTask">
          <uap5:StartupTask TaskId="Tray" Enabled="true" DisplayName=")" + indirectUtf8 + R"("/>
        </uap5:Extension>
      </Extensions>
    </Application>)", "Контосо Чат"));
    const entries::PackagedTasksRead read = entries::ReadPackagedTasks();
    ASSERT_EQ(read.rows.size(), 1u);
    EXPECT_EQ(read.rows[0].taskName, resolved);
    EXPECT_EQ(read.rows[0].appName, L"Контосо Чат") << "the package's display name, as UTF-8 in the manifest";
}

TEST(PackagedApps, TheFamilyNameIsTheFullNamesFirstAndLastField)
{
    struct Case {
        const wchar_t* fullName;
        std::optional<std::wstring> family;
    };
    // A full name has five fields split by underscores: name, version, architecture, resource id
    // and publisher id. The resource id may be empty, hence the double underscore in the first
    // case. The third case has two fields and the fourth six, as its triple underscore adds an
    // empty one. The next two lack the name or the publisher id. None of these gives a family
    // name.
    const Case cases[] = {
        {L"Contoso.Chat_1.2.3.0_x64__8wekyb3d8bbwe", L"Contoso.Chat_8wekyb3d8bbwe"},
        {L"Contoso.Chat_1.2.3.0_neutral_split.scale-100_8wekyb3d8bbwe", L"Contoso.Chat_8wekyb3d8bbwe"},
        {L"Contoso.Chat_8wekyb3d8bbwe", std::nullopt},
        {L"Contoso.Chat_1.2.3.0_x64___8wekyb3d8bbwe", std::nullopt},
        {L"_1.2.3.0_x64__8wekyb3d8bbwe", std::nullopt},
        {L"Contoso.Chat_1.2.3.0_x64__", std::nullopt},
        {L"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(locations::FamilyNameOf(c.fullName), c.family) << c.fullName;
    }
}

TEST(PackagedApps, EveryKindOfStateIsReadAndShown)
{
    PackagedApps apps;
    const DWORD seven = 7;
    // Text that looks like the number for enabled; its type alone must make the state unknown.
    const wchar_t two[] = L"2";
    // The same number in 64 bits, which must not be taken for enabled either.
    const ULONGLONG wide = 2;
    struct Case {
        const wchar_t* taskId;
        DWORD type;  // REG_NONE: no State
        const void* data;
        DWORD size;
        TaskState state;
        // With the default off, a true here can only come from the stored state, as for 2 and 4.
        std::optional<bool> starts;  // with the manifest's default off
        std::wstring shown;
    };
    const DWORD numbers[] = {0, 1, 2, 3, 4};
    // A state counts only as a four-byte REG_DWORD from 0 to 4. "Short" points at the number 2 but
    // stores just its first two bytes, so it is shown as the raw bytes 02 00 and not as enabled.
    const Case cases[] = {
        {L"Missing", REG_NONE, nullptr, 0, TaskState::Default, false, L"Disabled (the app's default)"},
        {L"Zero", REG_DWORD, &numbers[0], 4, TaskState::Disabled, false, L"Disabled"},
        {L"One", REG_DWORD, &numbers[1], 4, TaskState::DisabledByUser, false, L"Disabled by the user"},
        {L"Two", REG_DWORD, &numbers[2], 4, TaskState::Enabled, true, L"Enabled"},
        {L"Three", REG_DWORD, &numbers[3], 4, TaskState::DisabledByPolicy, false, L"Disabled by policy"},
        {L"Four", REG_DWORD, &numbers[4], 4, TaskState::EnabledByPolicy, true, L"Enabled by policy"},
        {L"Seven", REG_DWORD, &seven, 4, TaskState::Unknown, std::nullopt, L"Unknown: (REG_DWORD) 0x00000007 (7)"},
        {L"Text", REG_SZ, two, sizeof(two), TaskState::Unknown, std::nullopt, L"Unknown: 2"},
        {L"Qword", REG_QWORD, &wide, 8, TaskState::Unknown, std::nullopt,
         L"Unknown: (REG_QWORD) 0x0000000000000002 (2)"},
        {L"Short", REG_DWORD, &numbers[2], 2, TaskState::Unknown, std::nullopt, L"Unknown: (REG_DWORD) 02 00"},
    };
    std::string tasks;
    for (const Case& c : cases) {
        // For "Missing" nothing is written, so the reader has to fall back on the manifest.
        if (c.type != REG_NONE) {
            apps.SetState(kChatFamily, c.taskId, c.type, c.data, c.size);
        }
        const std::wstring id = c.taskId;
        // All the tasks go into one extension, so this also checks that each StartupTask element
        // in it gets a row of its own.
        tasks += "<uap5:StartupTask TaskId=\"" + std::string(id.begin(), id.end()) + "\" Enabled=\"false\"/>";
    }
    apps.Install(kChat, ManifestXml("Contoso.Chat", R"(<Application Id="A" Executable="A.exe" EntryPoint="Windows.FullTrustApplication">
      <Extensions><uap5:Extension Category="windows.startupTask">)" + tasks + R"(</uap5:Extension></Extensions></Application>)"));

    const entries::PackagedTasksRead read = entries::ReadPackagedTasks();
    // Counted from the table, so a case added there is expected here without another change.
    ASSERT_EQ(read.rows.size(), std::size(cases));
    for (const Case& c : cases) {
        const PackagedTask* row = FindTask(read.rows, c.taskId);
        // Fatal, as the row is dereferenced next.
        ASSERT_NE(row, nullptr) << c.taskId;
        EXPECT_EQ(row->state.state, c.state) << c.taskId;
        EXPECT_EQ(row->StartsAtLogon(), c.starts) << c.taskId;
        EXPECT_EQ(locations::TaskStateText(row->state, row->enabledByDefault), c.shown) << c.taskId;
    }
}

TEST(PackagedApps, DisableWritesOneAndEnableTwoAndWhatIsSetByPolicyOrNotUnderstoodIsNeverWrittenOver)
{
    PackagedApps apps;
    const wchar_t text[] = L"on";
    struct Case {
        const char* what;
        std::optional<DWORD> before;  // nothing: no State (nor a key for it)
        bool enable;
        TaskChangeOutcome outcome;
        // Filled in for each case, also where nothing may change, because the check below
        // dereferences it.
        std::optional<DWORD> after;
        const wchar_t* phrase;  // a part of the refusal's words
    };
    // Disabling writes 1 and enabling writes 2. Both 0 and 1 count as disabled: enabling turns
    // either into 2, but disabling leaves a 0 as 0 and does not make it 1. States 3, 4 and 9
    // refuse a change in whichever direction is tried, and the value must stay the same.
    const Case cases[] = {
        {"disable a default", std::nullopt, false, TaskChangeOutcome::Done, 1, L""},
        {"enable a default", std::nullopt, true, TaskChangeOutcome::Done, 2, L""},
        {"disable an enabled", 2, false, TaskChangeOutcome::Done, 1, L""},
        {"enable a user's disabled", 1, true, TaskChangeOutcome::Done, 2, L""},
        {"enable a disabled", 0, true, TaskChangeOutcome::Done, 2, L""},
        {"disable a disabled", 0, false, TaskChangeOutcome::AlreadySo, 0, L"it is disabled already"},
        {"disable a user's disabled", 1, false, TaskChangeOutcome::AlreadySo, 1, L"it is disabled by the user already"},
        {"enable an enabled", 2, true, TaskChangeOutcome::AlreadySo, 2, L"it is enabled already"},
        {"disable a policy's disabled", 3, false, TaskChangeOutcome::SetByPolicy, 3, L"it is disabled by policy"},
        {"enable a policy's disabled", 3, true, TaskChangeOutcome::SetByPolicy, 3, L"it is disabled by policy"},
        {"disable a policy's enabled", 4, false, TaskChangeOutcome::SetByPolicy, 4, L"it is enabled by policy"},
        {"enable an unknown", 9, true, TaskChangeOutcome::UnknownState, 9, L"(REG_DWORD) 0x00000009 (9)"},
        {"disable an unknown", 9, false, TaskChangeOutcome::UnknownState, 9, L"not one Windows is known to write"},
    };
    int index = 0;
    for (const Case& c : cases) {
        // A task name of its own for each case, so that no state is carried over from the one
        // before.
        const std::wstring task = L"Task" + std::to_wstring(index++);
        if (c.before) {
            apps.SetState(kChatFamily, task, *c.before);
        }
        // No package is installed in this test: the change needs only the family name and the task
        // id, not a manifest.
        const locations::TaskChange change = locations::SetTaskEnabled(kChatFamily, task, c.enable);
        EXPECT_EQ(change.outcome, c.outcome) << c.what;
        // The value is read back through the test's own helper, so the result does not rest on the
        // outcome the call reports.
        const auto stored = apps.State(kChatFamily, task);
        ASSERT_TRUE(stored) << c.what;
        EXPECT_EQ(stored->type, static_cast<DWORD>(REG_DWORD)) << c.what;
        EXPECT_EQ(stored->bytes, DwordBytes(*c.after)) << c.what;
        EXPECT_NE(locations::TaskChangePhrase(change).find(c.phrase), std::wstring::npos)
            << c.what << ": " << locations::TaskChangePhrase(change);
    }

    // A value of another type stays byte for byte, and so does a row without a family name.
    apps.SetState(kChatFamily, L"Text", REG_SZ, text, sizeof(text));
    EXPECT_EQ(locations::SetTaskEnabled(kChatFamily, L"Text", false).outcome, TaskChangeOutcome::UnknownState);
    const auto stored = apps.State(kChatFamily, L"Text");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(stored->bytes.size(), sizeof(text));
    // The full name has no fields to derive a family name from, and the row's familyName is left
    // unset. Without it there is no key to look the state up in, so the change is refused as
    // unknown.
    PackagedTask nameless;
    nameless.fullName = L"NotAFullName";
    nameless.taskId = L"Task";
    EXPECT_EQ(entries::SetPackagedTaskEnabled(nameless, true).outcome, TaskChangeOutcome::UnknownState);
}

TEST(PackagedApps, AStateThatCannotBeWrittenOrReadBackIsSaidSoAndTheRepositoryThatCannotBeListedToo)
{
    PackagedApps apps;
    apps.Install(kChat, ManifestXml("Contoso.Chat", kChatApplications));
    // Starts as enabled, so that disabling has something to write and does not end as already so.
    apps.SetState(kChatFamily, L"ChatTray", 2);
    const std::wstring trayKey = locations::TaskStateKey(kChatFamily, L"ChatTray");
    {
        // Each fault gets a block of its own, so that it ends there and the next one starts
        // without it.
        FaultyRegistry registry;
        // Limited to the key of the Tray state: the old value can be read, and the failure comes
        // at the write.
        registry.Fail(RegistryOp::SetValue, ERROR_ACCESS_DENIED, trayKey);
        const locations::TaskChange change = locations::SetTaskEnabled(kChatFamily, L"ChatTray", false);
        EXPECT_EQ(change.outcome, TaskChangeOutcome::AccessDenied);
        EXPECT_FALSE(locations::TaskChangePhrase(change).empty());
    }
    {
        FaultyRegistry registry;
        // SyncAtLogon has no state yet, so enabling it has to create a key first; this is where it
        // fails, before a value could be written.
        registry.Fail(RegistryOp::Create, ERROR_ACCESS_DENIED);
        EXPECT_EQ(locations::SetTaskEnabled(kChatFamily, L"SyncAtLogon", true).outcome, TaskChangeOutcome::AccessDenied);
    }
    // After both failures the registry must be as it was: the old 2 is still there, and no state
    // has appeared for the other task.
    EXPECT_EQ(apps.State(kChatFamily, L"ChatTray")->bytes, DwordBytes(2));
    EXPECT_FALSE(apps.State(kChatFamily, L"SyncAtLogon"));
    {
        // Something else (a policy arriving) writes over the value between the write and its read-back.
        struct Overwritten : FaultyRegistry {
            // Really writes to the registry, but stores 3 in place of the value it was given, so
            // the write itself reports success.
            LSTATUS SetValue(HKEY key, const std::wstring& name, DWORD type, const BYTE* data, DWORD size) override
            {
                const DWORD policy = 3;
                (void)data;
                (void)size;
                return FaultyRegistry::SetValue(key, name, type, reinterpret_cast<const BYTE*>(&policy), sizeof(policy));
            }
        } registry;
        // The state is still 2, so disabling tries to write 1. The read-back then finds 3, and the
        // change is reported as not confirmed although the write succeeded.
        const locations::TaskChange change = locations::SetTaskEnabled(kChatFamily, L"ChatTray", false);
        EXPECT_EQ(change.outcome, TaskChangeOutcome::NotConfirmed);
        EXPECT_NE(locations::TaskChangePhrase(change).find(L"could not be read back"), std::wstring::npos);
    }
    {
        FaultyRegistry registry;
        // Only opening the repository's own key fails. The read must pass the error on, as an
        // empty list alone would look like a user without packages.
        registry.Fail(RegistryOp::Open, ERROR_ACCESS_DENIED, locations::kPackageRepositoryKey);
        const entries::PackagedTasksRead read = entries::ReadPackagedTasks();
        EXPECT_EQ(read.error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_TRUE(read.rows.empty());
    }
    // A state that cannot be read is unknown, and so never written.
    {
        FaultyRegistry registry;
        // The value exists but reading it fails. That must not be mistaken for a missing value,
        // which would show the app's default and allow a write.
        registry.Fail(RegistryOp::QueryValue, ERROR_INVALID_DATA, trayKey);
        const entries::PackagedTasksRead read = entries::ReadPackagedTasks();
        // The task is still listed, since its manifest can be read; only its state is unknown.
        const PackagedTask* tray = FindTask(read.rows, L"ChatTray");
        ASSERT_NE(tray, nullptr);
        EXPECT_EQ(tray->state.state, TaskState::Unknown);
        // No fault is set for writing here, so the refusal has to come from the unreadable state.
        EXPECT_EQ(locations::SetTaskEnabled(kChatFamily, L"ChatTray", false).outcome, TaskChangeOutcome::UnknownState);
    }
    // The 3 stored two blocks earlier is still there, which shows that the refused change wrote
    // nothing.
    EXPECT_EQ(apps.State(kChatFamily, L"ChatTray")->bytes, DwordBytes(3)) << "as the stand-in left it";
}

TEST(PackagedApps, AManifestInUtf16OrSpellingItsCategoryWithCharacterReferencesIsReadToo)
{
    // Builds a manifest with a single task. The category is inserted as it is, so character
    // references in it reach the file unresolved.
    const auto manifest = [](const std::string& taskId, const std::string& category) {
        return ManifestXml("Contoso." + taskId, R"(<Application Id="A" Executable="A.exe" EntryPoint="Windows.FullTrustApplication">
      <Extensions><uap5:Extension Category=")" + category + R"("><uap5:StartupTask TaskId=")" + taskId +
                                                    R"(" Enabled="true" DisplayName="Task"/></uap5:Extension></Extensions></Application>)");
    };
    // FF FE is the byte order mark of little-endian UTF-16 and must come before the text.
    std::string utf16 = "\xFF\xFE";
    std::string text = manifest("Wide", "windows.startupTask");
    // The XML declaration has to name the encoding the bytes will have, or the parser may refuse
    // the file. This relies on ManifestXml writing "utf-8" in lower case: if it is not found,
    // replace throws.
    text.replace(text.find("utf-8"), 5, "utf-16");
    // Widening each byte with a zero one gives valid UTF-16 only for ASCII, which this manifest
    // is: W becomes 57 00.
    for (const char c : text) {
        utf16 += c;
        utf16 += '\0';
    }
    PackagedApps apps;
    apps.Install(L"Contoso.Wide_1.0.0.0_x64__8wekyb3d8bbwe", utf16);
    // The hexadecimal reference 73 is "s" and the decimal 84 is "T", so the category reads
    // windows.startupTask once parsed. A search of the raw bytes for that word would miss it, as
    // it would in the UTF-16 file.
    apps.Install(L"Contoso.Spelt_1.0.0.0_x64__8wekyb3d8bbwe", manifest("Spelt", "windows.&#x73;tartup&#84;ask"));

    const entries::PackagedTasksRead read = entries::ReadPackagedTasks();
    // Both manifests must be read without complaint; the rows below then show that their tasks
    // were recognised too.
    EXPECT_TRUE(read.problems.empty());
    EXPECT_NE(FindTask(read.rows, L"Wide"), nullptr);
    EXPECT_NE(FindTask(read.rows, L"Spelt"), nullptr);
}
