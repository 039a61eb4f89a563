// The command line of the start, read as the system splits it.
#include "app/StartArguments.h"

#include "locations/Nodes.h"
#include "win/Handles.h"
#include "win/Text.h"

#include <windows.h>
#include <shellapi.h>

namespace {

constexpr wchar_t kSelectSwitch[] = L"/select";

} // namespace

std::wstring TreePathToSelect(const wchar_t* commandLine)
{
    // Most starts have no switch at all: they spare loading the shell library to split the line.
    if (commandLine == nullptr || win::ToLower(commandLine).find(kSelectSwitch) == std::wstring::npos) {
        return {};
    }
    int count = 0;
    const win::UniqueLocalMemory<wchar_t*> arguments(::CommandLineToArgvW(commandLine, &count));
    if (!arguments) {
        return {};
    }
    // The program's own name comes first and is never the switch.
    for (int i = 1; i + 1 < count; ++i) {
        if (win::EqualsNoCase(arguments.get()[i], kSelectSwitch)) {
            return arguments.get()[i + 1];
        }
    }
    return {};
}

std::wstring StartNodePath(const wchar_t* commandLine, const std::wstring& rememberedNode)
{
    std::wstring path = TreePathToSelect(commandLine);
    if (locations::FindNode(path) == nullptr) {
        path = locations::FindNode(rememberedNode) != nullptr ? rememberedNode : locations::Nodes().front().path;
    }
    return path;
}
