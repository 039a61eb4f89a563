// Reading startup tasks out of a package's manifest.
#include "locations/AppManifest.h"

#include "win/Files.h"
#include "win/IndirectString.h"
#include "win/Text.h"
#include "win/Xml.h"

#include <string_view>

namespace locations {

namespace {

std::wstring SelectionNamespaces()
{
    return std::wstring(L"xmlns:f='") + kFoundationNamespace + L"' xmlns:uap='" + kUapNamespace +
           L"' xmlns:uap5='" + kUap5Namespace + L"' xmlns:desktop='" + kDesktopNamespace + L"'";
}

std::wstring AttributeOr(const win::XmlNode& node, const wchar_t* name, const std::wstring& otherwise = {})
{
    return node.Attribute(name).value_or(otherwise);
}

bool IsTrue(const std::wstring& flag)
{
    return flag == L"true" || flag == L"1";  // xs:boolean
}

// Both the packaged apps' own extension (uap5) and the one of desktop apps brought into a
// package (desktop) declare the task the same way. The extensions are selected at once and
// their application found from each: an XPath evaluation per application costs some 0.1 ms
// under Wine, and a package may declare dozens of applications.
void AddTasks(const win::XmlNode& package, std::vector<DeclaredStartupTask>& tasks)
{
    const std::wstring extensions =
        L"f:Applications/f:Application/f:Extensions/uap5:Extension[@Category='windows.startupTask']"
        L" | f:Applications/f:Application/f:Extensions/desktop:Extension[@Category='windows.startupTask']";
    for (const win::XmlNode& extension : package.Select(extensions)) {
        const std::optional<win::XmlNode> application = extension.SelectOne(L"../..");
        const std::wstring appExecutable = application ? AttributeOr(*application, L"Executable") : L"";
        std::wstring appDisplayName;
        if (const auto visual = application ? application->SelectOne(L"uap:VisualElements") : std::nullopt) {
            appDisplayName = AttributeOr(*visual, L"DisplayName");
        }
        for (const win::XmlNode& task : extension.Select(L"uap5:StartupTask | desktop:StartupTask")) {
            tasks.push_back({AttributeOr(task, L"TaskId"), AttributeOr(task, L"DisplayName"),
                             IsTrue(AttributeOr(task, L"Enabled")), AttributeOr(extension, L"Executable", appExecutable),
                             AttributeOr(extension, L"EntryPoint"), appDisplayName,
                             application ? AttributeOr(*application, L"Id") : L""});
        }
    }
}

// "ms-resource:Name" stands for ms-resource://<package>/resources/Name, "ms-resource:/Files/x"
// and "ms-resource:Files/x" for ms-resource://<package>/Files/x; "ms-resource://..." is whole.
std::wstring ResourceUri(const std::wstring& reference, const std::wstring& packageName)
{
    const std::wstring rest = reference.substr(std::wstring_view(L"ms-resource:").size());
    if (win::StartsWith(rest, L"//")) {
        return reference;
    }
    const std::wstring authority = L"ms-resource://" + packageName;
    if (win::StartsWith(rest, L"/")) {
        return authority + rest;
    }
    if (rest.find(L'/') != std::wstring::npos) {
        return authority + L"/" + rest;
    }
    return authority + L"/resources/" + rest;
}

// UTF-8 and the other ASCII-compatible encodings spell the category in its bytes; a file in
// UTF-16 (it holds zero bytes) is always parsed.
bool MayDeclareStartupTask(std::string_view bytes)
{
    return bytes.find('\0') != std::string_view::npos || bytes.find("startupTask") != std::string_view::npos ||
           bytes.find("&#") != std::string_view::npos;
}

} // namespace

ManifestRead ReadAppManifest(const std::wstring& path)
{
    ManifestRead read;
    std::string bytes;
    if (const DWORD error = win::ReadWholeFile(path, bytes); error != 0) {
        read.error = HRESULT_FROM_WIN32(error);
        return read;
    }
    if (!MayDeclareStartupTask(bytes)) {
        read.manifest.emplace();
        return read;
    }
    const win::XmlLoad load = win::LoadXml(bytes, SelectionNamespaces());
    if (!load.document) {
        read.error = load.error;
        read.reason = load.reason;
        return read;
    }
    const std::optional<win::XmlNode> package = load.document->SelectOne(L"/f:Package");
    if (!package) {
        read.error = HRESULT_FROM_WIN32(ERROR_BAD_FORMAT);
        read.reason = L"its root is not a Package element of the Windows 10 manifest schema";
        return read;
    }
    AppManifest manifest;
    if (const auto identity = package->SelectOne(L"f:Identity")) {
        manifest.identityName = AttributeOr(*identity, L"Name");
        manifest.publisher = AttributeOr(*identity, L"Publisher");
    }
    if (const auto displayName = package->SelectOne(L"f:Properties/f:DisplayName")) {
        manifest.displayName = win::Trim(displayName->Text());
    }
    AddTasks(*package, manifest.tasks);
    read.manifest = std::move(manifest);
    return read;
}

std::wstring ManifestText(const std::wstring& text, const std::wstring& fullName, const std::wstring& packageName)
{
    std::wstring source;
    if (win::StartsWithNoCase(text, L"ms-resource:")) {
        source = L"@{" + fullName + L"?" + ResourceUri(text, packageName) + L"}";
    } else if (win::StartsWith(text, L"@")) {
        source = text;
    } else {
        return text;
    }
    return win::LoadIndirectString(source).value_or(text);
}

} // namespace locations
