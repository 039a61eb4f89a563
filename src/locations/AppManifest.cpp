// Reading startup tasks out of a package's manifest.
#include "locations/AppManifest.h"

#include "win/IndirectString.h"
#include "win/Text.h"
#include "win/Xml.h"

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
// package (desktop) declare the task the same way.
void AddTasksOf(const win::XmlNode& application, std::vector<DeclaredStartupTask>& tasks)
{
    const std::wstring appExecutable = AttributeOr(application, L"Executable");
    std::wstring appDisplayName;
    if (const auto visual = application.SelectOne(L"uap:VisualElements")) {
        appDisplayName = AttributeOr(*visual, L"DisplayName");
    }
    const std::wstring extensions = L"f:Extensions/uap5:Extension[@Category='windows.startupTask']"
                                    L" | f:Extensions/desktop:Extension[@Category='windows.startupTask']";
    for (const win::XmlNode& extension : application.Select(extensions)) {
        for (const win::XmlNode& task : extension.Select(L"uap5:StartupTask | desktop:StartupTask")) {
            tasks.push_back({AttributeOr(task, L"TaskId"), AttributeOr(task, L"DisplayName"),
                             IsTrue(AttributeOr(task, L"Enabled")), AttributeOr(extension, L"Executable", appExecutable),
                             AttributeOr(extension, L"EntryPoint"), appDisplayName});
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

} // namespace

ManifestRead ReadAppManifest(const std::wstring& path)
{
    ManifestRead read;
    // The parser under Wine says only "error" for a file that is not there; the system says why.
    if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        read.error = HRESULT_FROM_WIN32(::GetLastError());
        return read;
    }
    const win::XmlLoad load = win::LoadXmlFile(path, SelectionNamespaces());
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
    for (const win::XmlNode& application : package->Select(L"f:Applications/f:Application")) {
        AddTasksOf(application, manifest.tasks);
    }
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
