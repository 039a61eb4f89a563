// The text a registry value is shown as, whatever its type.
#include "locations/ValueText.h"

#include "locations/RegistryReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace locations {

namespace {

constexpr size_t kMostBytesShown = 64;

std::wstring Hex(std::uint64_t number, int digits)
{
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring text(static_cast<size_t>(digits), L'0');
    for (int position = digits - 1; position >= 0; --position) {
        text[static_cast<size_t>(position)] = kDigits[number & 0xF];
        number >>= 4;
    }
    return text;
}

std::wstring BytesText(std::span<const BYTE> bytes)
{
    std::wstring text;
    const size_t shown = std::min(bytes.size(), kMostBytesShown);
    for (size_t i = 0; i < shown; ++i) {
        if (i != 0) {
            text += L' ';
        }
        text += Hex(bytes[i], 2);
    }
    if (bytes.size() > shown) {
        text += L" \u2026";
    }
    return text;
}

std::wstring Tagged(const wchar_t* tag, const std::wstring& data)
{
    std::wstring text = tag;
    if (!data.empty()) {
        text += L' ';
        text += data;
    }
    return text;
}

// A number of exactly its size, else its bytes: a DWORD of three bytes is not a number.
template <typename Number>
std::wstring NumberText(std::span<const BYTE> bytes)
{
    if (bytes.size() != sizeof(Number)) {
        return BytesText(bytes);
    }
    Number number = 0;
    std::memcpy(&number, bytes.data(), sizeof number);
    return L"0x" + Hex(number, static_cast<int>(sizeof(Number) * 2)) + L" (" + std::to_wstring(number) + L")";
}

// Control characters as their pictures (U+2400 onwards), so that no output holds one.
std::wstring Printable(std::wstring text)
{
    for (wchar_t& c : text) {
        if (c < 0x20) {
            c = static_cast<wchar_t>(0x2400 + c);
        } else if (c == 0x7F) {
            c = L'\u2421';
        }
    }
    return text;
}

// The strings up to the empty one that ends the list (or the end of the bytes).
std::wstring MultiStringText(std::span<const BYTE> bytes)
{
    std::wstring whole(bytes.size() / sizeof(wchar_t), L'\0');
    if (!whole.empty()) {
        std::memcpy(whole.data(), bytes.data(), whole.size() * sizeof(wchar_t));
    }
    std::wstring text;
    size_t start = 0;
    while (start < whole.size()) {
        size_t end = whole.find(L'\0', start);
        if (end == std::wstring::npos) {
            end = whole.size();
        }
        if (end == start) {
            break;
        }
        if (!text.empty()) {
            text += L" | ";
        }
        text += Printable(whole.substr(start, end - start));
        start = end + 1;
    }
    return text;
}

} // namespace

std::wstring ValueAsText(DWORD type, std::span<const BYTE> bytes)
{
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return DataAsText(bytes);
    case REG_DWORD:
        return Tagged(L"(REG_DWORD)", NumberText<std::uint32_t>(bytes));
    case REG_QWORD:
        return Tagged(L"(REG_QWORD)", NumberText<std::uint64_t>(bytes));
    case REG_BINARY:
        return Tagged(L"(REG_BINARY)", BytesText(bytes));
    case REG_MULTI_SZ:
        return Tagged(L"(REG_MULTI_SZ)", MultiStringText(bytes));
    case REG_NONE:
        return Tagged(L"(REG_NONE)", BytesText(bytes));
    default:
        return Tagged((L"(type 0x" + Hex(type, 8) + L")").c_str(), BytesText(bytes));
    }
}

} // namespace locations
