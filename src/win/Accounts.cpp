// Account names through the security functions; SIDs as text at this edge only.
#include "win/Accounts.h"

#include "win/Handles.h"

#include <windows.h>
#include <sddl.h>

#include <vector>

namespace win {

namespace {

std::wstring SidText(PSID sid)
{
    LPWSTR text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text)) {
        return {};
    }
    // The text was allocated with LocalAlloc; the owner frees it once the returned string has been
    // copied from it.
    const UniqueHandle<LocalMemoryTraits<wchar_t>> owner(text);
    return text;
}

} // namespace

std::wstring ProcessUserSid()
{
    UniqueKernelHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) {
        return {};
    }
    // The first call has no buffer and is expected to fail: it only leaves the size needed, as a
    // SID's length varies.
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) {
        return {};
    }
    std::vector<BYTE> buffer(size);
    if (!::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) {
        return {};
    }
    // User.Sid points into the buffer, so the text must be made while that lives.
    return SidText(reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid);
}

std::wstring AccountNameOfSid(const std::wstring& sid)
{
    PSID binary = nullptr;
    if (!::ConvertStringSidToSidW(sid.c_str(), &binary)) {
        return {};
    }
    const UniqueHandle<LocalMemoryTraits<void>> owner(binary);
    // The first lookup gives sizes that count the terminating null, the second gives lengths that
    // do not: "user" asks for 5 and comes back as 4, and the resizes below drop the spare null.
    DWORD nameSize = 0;
    DWORD domainSize = 0;
    SID_NAME_USE use{};
    ::LookupAccountSidW(nullptr, binary, nullptr, &nameSize, nullptr, &domainSize, &use);
    if (nameSize == 0) {
        return {};
    }
    std::wstring name(nameSize, L'\0');
    std::wstring domain(domainSize, L'\0');
    if (!::LookupAccountSidW(nullptr, binary, name.data(), &nameSize, domain.data(), &domainSize, &use)) {
        return {};
    }
    name.resize(nameSize);
    domain.resize(domainSize);
    // Some well-known SIDs, such as Everyone, have no domain: their name then stands without a
    // backslash.
    return domain.empty() ? name : domain + L'\\' + name;
}

std::wstring ComputerName()
{
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    // On success the size has become the length without the terminating null.
    return ::GetComputerNameW(name, &size) ? std::wstring(name, size) : std::wstring{};
}

} // namespace win
