// Files rather than pipes catch the output: nothing to drain while the program runs.
#include "support/ConsoleProgram.h"

#include "cli/Run.h"
#include "support/Bytes.h"
#include "support/Fixtures.h"
#include "win/Handles.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace testing_support {

namespace {

// The C runtime's rules: backslashes count only before a quote.
std::wstring QuotedArgument(const std::wstring& argument)
{
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // A run of n backslashes before a quote becomes 2n + 1: the pairs read back as n
        // backslashes and the odd one escapes the quote. So one backslash and a quote are written
        // as three backslashes and a quote. Before other characters the run is written unchanged.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // A run at the end stands before the closing quote, so it is doubled to keep that quote a
    // delimiter. An empty argument still yields a pair of quotes and is not lost.
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

win::UniqueKernelHandle OutputFile(const std::wstring& path)
{
    // TRUE makes the handle inheritable; without it the child could not write to the file through
    // its standard handles.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    return win::UniqueKernelHandle(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                                 FILE_ATTRIBUTE_TEMPORARY, nullptr));
}

std::wstring TempFileName(const wchar_t* prefix)
{
    wchar_t folder[MAX_PATH] = {};
    wchar_t file[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    ::GetTempFileNameW(folder, prefix, 0, file);
    // With 0 as the unique number, GetTempFileNameW also creates the file, which reserves the
    // name. OutputFile then opens it with CREATE_ALWAYS, and TakeFile deletes it.
    return file;
}

std::string TakeFile(const std::wstring& path)
{
    std::string bytes = ReadFileBytes(path);
    ::DeleteFileW(path.c_str());
    return bytes;
}

} // namespace

ConsoleRun RunConsoleProgram(const std::vector<std::wstring>& arguments)
{
    const std::wstring program = PathFromEnvironment(L"NOLT_CLI");
    std::wstring commandLine = QuotedArgument(program);
    for (const std::wstring& argument : arguments) {
        commandLine += L" " + QuotedArgument(argument);
    }
    const std::wstring outPath = TempFileName(L"out");
    const std::wstring errorPath = TempFileName(L"err");
    ConsoleRun run;
    {
        // This scope closes our write handles before TakeFile runs. They share reading only, so
        // the files could not be deleted while the handles are open.
        const win::UniqueKernelHandle out = OutputFile(outPath);
        const win::UniqueKernelHandle error = OutputFile(errorPath);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = out.get();
        startup.hStdError = error.get();
        PROCESS_INFORMATION info{};
        // CreateProcessW may write into the command line, hence the mutable `data()`. If the start
        // fails, `exitCode` keeps its -1 and the files are still read and removed.
        if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                              nullptr, &startup, &info)) {
            ADD_FAILURE() << "the console program did not start: " << ::GetLastError();
        } else {
            const win::UniqueKernelHandle process(info.hProcess);
            ::CloseHandle(info.hThread);
            // Waits two minutes at most. EXPECT rather than ASSERT, because ASSERT cannot be used
            // in a function that returns a value.
            EXPECT_EQ(::WaitForSingleObject(process.get(), 120000), WAIT_OBJECT_0) << "the console program hangs";
            DWORD code = 0;
            ::GetExitCodeProcess(process.get(), &code);
            run.exitCode = static_cast<int>(code);
        }
    }
    run.out = TakeFile(outPath);
    run.error = TakeFile(errorPath);
    return run;
}

} // namespace testing_support

namespace testing_support {

ConsoleRun RunConsoleInProcess(const std::vector<std::wstring>& arguments)
{
    const std::wstring outPath = TempFileName(L"out");
    const std::wstring errorPath = TempFileName(L"err");
    ConsoleRun run;
    {
        const win::UniqueKernelHandle out = OutputFile(outPath);
        const win::UniqueKernelHandle error = OutputFile(errorPath);
        // The handles are only lent through `get()`; they stay owned here and close at the end of
        // the scope, before the files are taken.
        run.exitCode = cli::Run(arguments, {out.get(), error.get()});
    }
    run.out = TakeFile(outPath);
    run.error = TakeFile(errorPath);
    return run;
}

} // namespace testing_support
