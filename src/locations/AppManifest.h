// What a packaged app's AppxManifest.xml declares that matters at logon: its identity, its
// display names and its startup tasks. Read with the platform's XML parser (win/Xml).
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace locations {

// The namespaces of the Windows 10 manifest schema that a startup task is declared in.
inline constexpr wchar_t kFoundationNamespace[] = L"http://schemas.microsoft.com/appx/manifest/foundation/windows10";
inline constexpr wchar_t kUapNamespace[] = L"http://schemas.microsoft.com/appx/manifest/uap/windows10";
inline constexpr wchar_t kUap5Namespace[] = L"http://schemas.microsoft.com/appx/manifest/uap/windows10/5";
inline constexpr wchar_t kDesktopNamespace[] = L"http://schemas.microsoft.com/appx/manifest/desktop/windows10";

// One <uap5:StartupTask> or <desktop:StartupTask>, its texts as written (possibly indirect).
struct DeclaredStartupTask {
    std::wstring taskId;
    std::wstring displayName;
    bool enabledByDefault = false;  // Enabled="true"
    std::wstring executable;        // the extension's, else its application's; relative to the package's folder
    std::wstring entryPoint;
    std::wstring appDisplayName;    // its application's VisualElements DisplayName
    std::wstring appId;             // its application's Id
};

struct AppManifest {
    std::wstring identityName;  // <Identity Name>
    std::wstring publisher;     // <Identity Publisher>
    std::wstring displayName;   // <Properties><DisplayName>
    std::vector<DeclaredStartupTask> tasks;  // in document order
};

struct ManifestRead {
    std::optional<AppManifest> manifest;
    HRESULT error = S_OK;  // the parser's or the file's
    std::wstring reason;   // the parser's words, when it gave them
};

// A manifest that cannot declare a startup task (its bytes name none and hold no character
// reference that could spell one) is not parsed: most packages of a system are frameworks and
// apps without one, and parsing each of them would cost every refresh. It comes back without
// tasks.
[[nodiscard]] ManifestRead ReadAppManifest(const std::wstring& path);

// The text of a manifest's string: an "ms-resource:" reference is looked up in the package's
// resources, an "@..." one as the shell resolves it; plain text, and a reference that cannot be
// resolved, come back as written.
[[nodiscard]] std::wstring ManifestText(const std::wstring& text, const std::wstring& fullName,
                                        const std::wstring& packageName);

} // namespace locations
