// Reading XML files with the platform's own parser (MSXML through COM): load a file, select
// nodes by XPath with namespace prefixes, read attributes and text. Nothing here knows what
// the document means.
#pragma once

#include "win/Handles.h"

#include <windows.h>
#include <msxml2.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace win {

// One node of a loaded document; it keeps the document alive.
class XmlNode {
public:
    explicit XmlNode(ComPtr<IXMLDOMNode> node) noexcept : m_node(std::move(node)) {}

    // The nodes the XPath expression selects from here, in document order; none when it selects
    // nothing or cannot be evaluated.
    [[nodiscard]] std::vector<XmlNode> Select(const std::wstring& xpath) const;
    // The first of them.
    [[nodiscard]] std::optional<XmlNode> SelectOne(const std::wstring& xpath) const;
    // The attribute's value; nothing when the node has no such attribute. `name` may carry a
    // prefix as written in the document.
    [[nodiscard]] std::optional<std::wstring> Attribute(const std::wstring& name) const;
    // The node's text with that of its descendants.
    [[nodiscard]] std::wstring Text() const;

private:
    ComPtr<IXMLDOMNode> m_node;
};

// Which MSXML answered: Windows has 6.0; Wine has both, 6.0 passing most calls to 3.0.
enum class XmlParser { Msxml6, Msxml3 };

struct XmlLoad {
    std::optional<XmlNode> document;  // the document node: select from it with absolute paths
    HRESULT error = S_OK;             // why there is none: the parse error's code, or COM's
    std::wstring reason;              // the parser's words, with the line, when it gave them
    XmlParser parser = XmlParser::Msxml6;
};

// Parses a document's bytes (the parser finds their encoding as it would in a file) without
// validating them, without a DTD and without fetching anything they name. `namespaces` binds
// the prefixes the later XPath expressions use, as MSXML's SelectionNamespaces property takes
// them: "xmlns:a='urn:a' xmlns:b='urn:b'". COM must be initialised on the calling thread while
// the nodes live.
//
// From bytes in memory rather than by the file's name: MSXML then takes no URL moniker, which
// under Wine costs about 5 ms a file against under 1 ms.
[[nodiscard]] XmlLoad LoadXml(std::string_view bytes, const std::wstring& namespaces);

} // namespace win
