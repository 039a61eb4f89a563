// MSXML's DOM, walked child by child: its XPath needs each namespace declared first.
#include "win/Xml.h"

#include <oleauto.h>

namespace win {

namespace {

std::wstring TakeBstr(BSTR text)
{
    std::wstring taken = text != nullptr ? std::wstring(text, ::SysStringLen(text)) : std::wstring{};
    ::SysFreeString(text);
    return taken;
}

} // namespace

std::vector<XmlElement> XmlElement::Children() const
{
    std::vector<XmlElement> elements;
    ComPtr<IXMLDOMNode> child;
    for (HRESULT hr = m_node->get_firstChild(child.put()); hr == S_OK && child;) {
        DOMNodeType type = NODE_INVALID;
        ComPtr<IXMLDOMNode> next;
        const HRESULT nextHr = child->get_nextSibling(next.put());
        if (SUCCEEDED(child->get_nodeType(&type)) && type == NODE_ELEMENT) {
            elements.emplace_back(std::move(child));
        }
        child = std::move(next);
        hr = nextHr;
    }
    return elements;
}

std::vector<XmlElement> XmlElement::Children(const wchar_t* localName) const
{
    std::vector<XmlElement> named;
    for (XmlElement& element : Children()) {
        if (element.LocalName() == localName) {
            named.push_back(std::move(element));
        }
    }
    return named;
}

std::optional<XmlElement> XmlElement::Child(const wchar_t* localName) const
{
    std::vector<XmlElement> named = Children(localName);
    if (named.empty()) {
        return std::nullopt;
    }
    return std::move(named.front());
}

std::wstring XmlElement::ChildText(const wchar_t* localName) const
{
    const std::optional<XmlElement> child = Child(localName);
    return child ? child->Text() : std::wstring{};
}

std::wstring XmlElement::LocalName() const
{
    BSTR name = nullptr;
    return SUCCEEDED(m_node->get_baseName(&name)) ? TakeBstr(name) : std::wstring{};
}

std::wstring XmlElement::Text() const
{
    BSTR text = nullptr;
    return SUCCEEDED(m_node->get_text(&text)) ? TakeBstr(text) : std::wstring{};
}

XmlParse ParseXml(const std::wstring& text)
{
    XmlParse parse;
    CLSID document{};
    ComPtr<IXMLDOMDocument> dom;
    parse.error = ::CLSIDFromProgID(L"Msxml2.DOMDocument.6.0", &document);
    if (SUCCEEDED(parse.error)) {
        parse.error = ::CoCreateInstance(document, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument, dom.put_void());
    }
    if (FAILED(parse.error)) {
        return parse;
    }
    BSTR source = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    parse.error = dom->loadXML(source, &loaded);
    ::SysFreeString(source);
    if (parse.error == S_OK && loaded != VARIANT_FALSE) {
        ComPtr<IXMLDOMElement> root;
        ComPtr<IXMLDOMNode> node;
        if (SUCCEEDED(dom->get_documentElement(root.put())) && root &&
            SUCCEEDED(root->QueryInterface(IID_IXMLDOMNode, node.put_void()))) {
            parse.root.emplace(std::move(node));
            return parse;
        }
    }
    parse.error = E_INVALIDARG;  // not well formed
    return parse;
}

} // namespace win
