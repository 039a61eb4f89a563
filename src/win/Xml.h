// A read-only view of an XML document through the platform's own parser (MSXML): elements by
// their local names, whatever their namespace, and their text.
#pragma once

#include "win/Handles.h"

#include <windows.h>
#include <msxml2.h>

#include <optional>
#include <string>
#include <vector>

namespace win {

class XmlElement {
public:
    explicit XmlElement(ComPtr<IXMLDOMNode> node) : m_node(std::move(node)) {}
    // The element children with this local name, in document order.
    [[nodiscard]] std::vector<XmlElement> Children(const wchar_t* localName) const;
    [[nodiscard]] std::vector<XmlElement> Children() const;
    [[nodiscard]] std::optional<XmlElement> Child(const wchar_t* localName) const;
    // The text of the child element, empty when it is missing.
    [[nodiscard]] std::wstring ChildText(const wchar_t* localName) const;
    [[nodiscard]] std::wstring LocalName() const;
    [[nodiscard]] std::wstring Text() const;

private:
    ComPtr<IXMLDOMNode> m_node;
};

// The document element of `text`; nothing and the parser's reason when it is not well formed
// or the parser cannot be made. COM must be initialised on the calling thread.
struct XmlParse {
    std::optional<XmlElement> root;
    HRESULT error = S_OK;
};
[[nodiscard]] XmlParse ParseXml(const std::wstring& text);

} // namespace win
