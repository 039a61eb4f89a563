// MSXML's DOM document behind plain calls.
#include "win/Xml.h"

#include <oleauto.h>
#include <shlwapi.h>

#include <limits>

namespace win {

namespace {

// Written here: MinGW's import libraries lack them, and MSVC's would clash with a second name.
constexpr CLSID kDocument60 = {0x88d96a05, 0xf192, 0x11d4, {0xa6, 0x5f, 0x00, 0x40, 0x96, 0x32, 0x51, 0xe5}};
constexpr CLSID kDocument30 = {0xf5078f32, 0xc551, 0x11d3, {0x89, 0xb9, 0x00, 0x00, 0xf8, 0x1f, 0xe2, 0x21}};
constexpr IID kDocument2Interface = {0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

// A BSTR the callee allocated (an out-parameter) or that we hand in.
class Bstr {
public:
    Bstr() = default;
    // The length is passed along with the characters, so a text with a null character inside goes
    // over whole.
    explicit Bstr(const std::wstring& text) : m_text(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size())))
    {
    }
    // SysFreeString ignores null, so a string that was default-made, or emptied by put(), needs no
    // check here.
    ~Bstr() { ::SysFreeString(m_text); }
    // A copy would hold the same BSTR and free it a second time.
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;

    [[nodiscard]] BSTR get() const noexcept { return m_text; }
    // Frees what is held before giving out the address: the callee overwrites the pointer without
    // looking at it, and the old string would leak.
    [[nodiscard]] BSTR* put() noexcept
    {
        ::SysFreeString(m_text);
        m_text = nullptr;
        return &m_text;
    }
    // A null BSTR stands for the empty string by COM's convention. The length is the BSTR's own,
    // so null characters inside the text survive.
    [[nodiscard]] std::wstring Text() const
    {
        return m_text == nullptr ? std::wstring() : std::wstring(m_text, ::SysStringLen(m_text));
    }

private:
    BSTR m_text = nullptr;
};

// A VARIANT that borrows the BSTR: the caller keeps it alive and frees it.
VARIANT BorrowedString(const Bstr& text)
{
    VARIANT value;
    ::VariantInit(&value);
    // VariantClear must not be called on this value: it would free the string that the Bstr frees
    // as well.
    value.vt = VT_BSTR;
    value.bstrVal = text.get();
    return value;
}

VARIANT Boolean(bool flag)
{
    VARIANT value;
    ::VariantInit(&value);
    value.vt = VT_BOOL;
    // VARIANT_TRUE is -1, not 1, so the C++ bool cannot be stored as it is.
    value.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
    return value;
}

HRESULT SetProperty(IXMLDOMDocument2& document, const wchar_t* name, const VARIANT& value)
{
    const Bstr property(name);
    return document.setProperty(property.get(), value);
}

HRESULT SetStringProperty(IXMLDOMDocument2& document, const wchar_t* name, const std::wstring& text)
{
    // Lives until the call below has returned, which is as long as the borrowed VARIANT needs it.
    const Bstr value(text);
    return SetProperty(document, name, BorrowedString(value));
}

// 6.0 where it is registered, else 3.0, which has everything asked of it here once told to
// use XPath.
HRESULT CreateDocument(ComPtr<IXMLDOMDocument2>& document, XmlParser& parser)
{
    HRESULT made = ::CoCreateInstance(kDocument60, nullptr, CLSCTX_INPROC_SERVER, kDocument2Interface,
                                      document.put_void());
    parser = XmlParser::Msxml6;
    if (FAILED(made)) {
        made = ::CoCreateInstance(kDocument30, nullptr, CLSCTX_INPROC_SERVER, kDocument2Interface,
                                  document.put_void());
        // When both parsers are missing, the caller gets the error of this second attempt.
        parser = XmlParser::Msxml3;
    }
    return made;
}

HRESULT Configure(IXMLDOMDocument2& document, const std::wstring& namespaces)
{
    // MSXML loads asynchronously unless told otherwise, and LoadXml reads the outcome as soon as
    // load() returns.
    document.put_async(VARIANT_FALSE);
    document.put_validateOnParse(VARIANT_FALSE);
    document.put_resolveExternals(VARIANT_FALSE);
    // 6.0 knows these and prohibits DTDs already; 3.0 answers an error, which changes nothing.
    SetProperty(document, L"ProhibitDTD", Boolean(true));
    SetProperty(document, L"AllowDocumentFunction", Boolean(false));
    // 3.0 selects with its older pattern language by default. Later selections depend on XPath and
    // on the prefixes, so these two failures end the load, while the results of the settings above
    // are ignored.
    if (const HRESULT set = SetStringProperty(document, L"SelectionLanguage", L"XPath"); FAILED(set)) {
        return set;
    }
    return SetStringProperty(document, L"SelectionNamespaces", namespaces);
}

void DescribeParseError(IXMLDOMDocument2& document, XmlLoad& load)
{
    // Stands unless the parser has a code of its own: a code of 0 would read as success although
    // there is no document.
    load.error = E_FAIL;
    ComPtr<IXMLDOMParseError> parseError;
    if (FAILED(document.get_parseError(parseError.put())) || !parseError) {
        return;
    }
    long code = 0;
    long line = 0;
    Bstr reason;
    if (SUCCEEDED(parseError->get_errorCode(&code)) && code != 0) {
        load.error = code;
    }
    parseError->get_line(&line);
    if (SUCCEEDED(parseError->get_reason(reason.put()))) {
        load.reason = reason.Text();
        // MSXML ends its reasons with a line break, which would part the message from the line
        // number added below.
        while (!load.reason.empty() && (load.reason.back() == L'\n' || load.reason.back() == L'\r')) {
            load.reason.pop_back();
        }
    }
    if (line > 0) {
        load.reason += (load.reason.empty() ? L"line " : L" (line ") + std::to_wstring(line) +
                       (load.reason.empty() ? L"" : L")");
    }
}

} // namespace

std::vector<XmlNode> XmlNode::Select(const std::wstring& xpath) const
{
    std::vector<XmlNode> nodes;
    const Bstr query(xpath);
    ComPtr<IXMLDOMNodeList> list;
    if (!m_node || FAILED(m_node->selectNodes(query.get(), list.put())) || !list) {
        return nodes;
    }
    for (;;) {
        ComPtr<IXMLDOMNode> next;
        // The end of the list is S_FALSE with a null node. SUCCEEDED would accept that, hence the
        // comparison with S_OK.
        if (list->nextNode(next.put()) != S_OK || !next) {
            break;
        }
        nodes.emplace_back(std::move(next));
    }
    return nodes;
}

std::optional<XmlNode> XmlNode::SelectOne(const std::wstring& xpath) const
{
    const Bstr query(xpath);
    ComPtr<IXMLDOMNode> found;
    // No match is S_FALSE, and a bad expression is an error code: both come out as nothing.
    if (!m_node || m_node->selectSingleNode(query.get(), found.put()) != S_OK || !found) {
        return std::nullopt;
    }
    return XmlNode(std::move(found));
}

std::optional<std::wstring> XmlNode::Attribute(const std::wstring& name) const
{
    ComPtr<IXMLDOMNamedNodeMap> attributes;
    // A node of a kind without attributes, such as the document node, answers S_FALSE and null.
    if (!m_node || m_node->get_attributes(attributes.put()) != S_OK || !attributes) {
        return std::nullopt;
    }
    const Bstr wanted(name);
    ComPtr<IXMLDOMNode> attribute;
    if (attributes->getNamedItem(wanted.get(), attribute.put()) != S_OK || !attribute) {
        return std::nullopt;
    }
    // The attribute is a node itself and its text is its value. One written as a="" gives an empty
    // string, not nullopt.
    return XmlNode(std::move(attribute)).Text();
}

std::wstring XmlNode::Text() const
{
    Bstr text;
    if (!m_node || FAILED(m_node->get_text(text.put()))) {
        return {};
    }
    return text.Text();
}

XmlLoad LoadXml(std::string_view bytes, const std::wstring& namespaces)
{
    XmlLoad load;
    ComPtr<IXMLDOMDocument2> document;
    if (load.error = CreateDocument(document, load.parser); FAILED(load.error)) {
        return load;
    }
    if (load.error = Configure(*document.get(), namespaces); FAILED(load.error)) {
        return load;
    }
    // The stream takes its size as a UINT, so a larger size would be cut by the cast below and
    // only part of the document parsed.
    if (bytes.size() > std::numeric_limits<UINT>::max()) {
        load.error = E_INVALIDARG;
        return load;
    }
    ComPtr<IStream> stream;
    *stream.put() = ::SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    // SHCreateMemStream reports failure by null alone, so an error code has to be chosen here.
    if (!stream) {
        load.error = E_OUTOFMEMORY;
        return load;
    }
    VARIANT source;
    ::VariantInit(&source);
    source.vt = VT_UNKNOWN;
    source.punkVal = stream.get();  // borrowed: the stream outlives the call
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // Malformed XML is no COM failure: load() then answers S_FALSE and sets the flag to false, so
    // both are looked at.
    if (const HRESULT result = document->load(source, &loaded); FAILED(result) || loaded != VARIANT_TRUE) {
        DescribeParseError(*document.get(), load);
        return load;
    }
    ComPtr<IXMLDOMNode> node;
    // The node holds its own reference, which keeps the document alive after the local pointer is
    // gone.
    if (load.error = document->QueryInterface(IID_IXMLDOMNode, node.put_void()); FAILED(load.error)) {
        return load;
    }
    load.document.emplace(std::move(node));
    return load;
}

} // namespace win
