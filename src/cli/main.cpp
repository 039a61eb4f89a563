// The console program's entry point: no window, output a script can read, an exit code it can test.
#include "cli/Run.h"

#include "cli/Streams.h"

#include <exception>
#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv)
{
    const cli::Streams streams = cli::StandardStreams();
    try {
        const std::vector<std::wstring> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
        return cli::Run(arguments, streams);
    } catch (const std::exception& failure) {
        cli::WriteUtf8(streams.error, std::string("Stopped: ") + failure.what() + "\n");
        return cli::kExitIncomplete;
    }
}
