// The token's elevation and the "runas" start.
#include "win/Elevation.h"

#include "Product.h"
#include "win/Handles.h"
#include "win/Shell.h"

namespace win {

bool Elevation::IsElevated()
{
    UniqueKernelHandle token;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put()) ||
        !::GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof(elevation), &size)) {
        // Taken as not elevated: the worst that follows is an offer to restart.
        ::OutputDebugStringW(L"" NOLT_PRODUCT_NAME L": the token's elevation could not be read\n");
        return false;
    }
    return elevation.TokenIsElevated != 0;
}

DWORD Elevation::Start(HWND owner, const wchar_t* verb, const std::wstring& file, const std::wstring& parameters)
{
    return Shell::Real().Execute(owner, verb, file, parameters, SW_SHOWNORMAL);
}

Elevation& Elevation::Real()
{
    static Elevation real;
    return real;
}

DWORD StartElevated(HWND owner, const std::wstring& file, const std::wstring& parameters)
{
    return ProcessElevation().Start(owner, kElevateVerb, file, parameters);
}

} // namespace win
