// The store file's encodings.
#include "disabled/StoreEncoding.h"

#include "win/Text.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

namespace disabled {

namespace {

struct ByteOrderMark {
    std::string_view bytes;
    StoreEncoding encoding;
};

constexpr std::array<ByteOrderMark, 3> kByteOrderMarks{{
    {"\xEF\xBB\xBF", StoreEncoding::Utf8Mark},
    {"\xFF\xFE", StoreEncoding::Utf16LeMark},
    {"\xFE\xFF", StoreEncoding::Utf16BeMark},
}};

std::string_view MarkOf(StoreEncoding encoding)
{
    for (const ByteOrderMark& mark : kByteOrderMarks) {
        if (mark.encoding == encoding) {
            return mark.bytes;
        }
    }
    return {};
}

bool IsUtf16(StoreEncoding encoding)
{
    return encoding == StoreEncoding::Utf16Le || encoding == StoreEncoding::Utf16LeMark ||
           encoding == StoreEncoding::Utf16Be || encoding == StoreEncoding::Utf16BeMark;
}

bool IsBigEndian(StoreEncoding encoding)
{
    return encoding == StoreEncoding::Utf16Be || encoding == StoreEncoding::Utf16BeMark;
}

UINT CodePageOf(StoreEncoding encoding)
{
    return encoding == StoreEncoding::Ansi ? CP_ACP : CP_UTF8;
}

std::wstring DecodeUtf16(std::string_view bytes, bool bigEndian)
{
    std::wstring text(bytes.size() / 2, L'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        text[i] = static_cast<wchar_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    return text;
}

std::string EncodeUtf16(std::wstring_view text, bool bigEndian)
{
    std::string bytes(2 * text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        const auto unit = static_cast<unsigned>(text[i]);
        const auto low = static_cast<char>(unit & 0xFF);
        const auto high = static_cast<char>((unit >> 8) & 0xFF);
        bytes[2 * i] = bigEndian ? high : low;
        bytes[2 * i + 1] = bigEndian ? low : high;
    }
    return bytes;
}

std::string WithMark(std::string_view mark, std::string_view body)
{
    std::string bytes;
    bytes.reserve(mark.size() + body.size());
    for (const char byte : mark) {
        bytes.push_back(byte);
    }
    bytes.append(body.data(), body.size());
    return bytes;
}

// Strict: nothing when the bytes are not valid in the code page.
std::optional<std::wstring> DecodeStrictly(std::string_view bytes, UINT codePage)
{
    if (bytes.empty()) {
        return std::wstring();
    }
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    const int size = static_cast<int>(bytes.size());
    const int length = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (length == 0) {
        return std::nullopt;
    }
    std::wstring text(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, text.data(), length);
    return text;
}

// Nothing when a character has no form in the code page (it would be written as "?").
std::optional<std::string> EncodeStrictly(std::wstring_view text, UINT codePage)
{
    if (text.empty()) {
        return std::string();
    }
    if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max() / 4)) {
        return std::nullopt;
    }
    const int size = static_cast<int>(text.size());
    BOOL usedDefault = FALSE;
    // UTF-8 takes neither flag nor default character; it fails on a lone surrogate instead.
    const DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL* defaultUsed = codePage == CP_UTF8 ? nullptr : &usedDefault;
    const int length = ::WideCharToMultiByte(codePage, flags, text.data(), size, nullptr, 0, nullptr, defaultUsed);
    if (length == 0 || usedDefault) {
        return std::nullopt;
    }
    std::string bytes(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, flags, text.data(), size, bytes.data(), length, nullptr, defaultUsed);
    return bytes;
}

// Appends the piece's bytes in `encoding`, without a mark; false when a character does not fit.
// Long pieces go a part at a time, never cut inside a surrogate pair; once `bytes` holds a part
// or more they go to `full`, which empties them, so that a big text is never held encoded whole.
static_assert(std::endian::native == std::endian::little);

bool AppendEncoded(std::string& bytes, std::wstring_view piece, StoreEncoding encoding, const BytesWrite& full)
{
    constexpr size_t kPart = 1u << 20;
    while (!piece.empty()) {
        size_t length = std::min(piece.size(), kPart);
        if (length < piece.size() && IS_HIGH_SURROGATE(piece[length - 1])) {
            --length;
        }
        const std::wstring_view part = piece.substr(0, length);
        if (encoding == StoreEncoding::Utf16Le || encoding == StoreEncoding::Utf16LeMark) {
            // The units as they are in memory: Windows runs little-endian only.
            bytes.append(reinterpret_cast<const char*>(part.data()), part.size() * sizeof(wchar_t));
        } else if (IsUtf16(encoding)) {
            bytes += EncodeUtf16(part, IsBigEndian(encoding));
        } else if (const auto encoded = EncodeStrictly(part, CodePageOf(encoding))) {
            bytes += *encoded;
        } else {
            return false;
        }
        piece.remove_prefix(length);
        if (bytes.size() >= kPart && full(bytes) != 0) {
            return true;  // the writer's error stops the write
        }
    }
    return true;
}

// Whether the ANSI text read gives its bytes again, compared a part at a time (cut after a line
// end, which no code page uses inside a character) so that no second copy of a large file is made.
bool ComesBackAs(std::wstring_view text, std::string_view bytes)
{
    constexpr size_t kPart = 1u << 20;
    while (!text.empty()) {
        size_t length = std::min(text.size(), kPart);
        if (length < text.size()) {
            const size_t newline = text.substr(0, length).rfind(L'\n');
            length = newline == std::wstring_view::npos ? text.size() : newline + 1;
        }
        const auto again = EncodeStrictly(text.substr(0, length), CP_ACP);
        if (!again || !bytes.starts_with(*again)) {
            return false;
        }
        bytes.remove_prefix(again->size());
        text.remove_prefix(length);
    }
    return bytes.empty();
}

// Headers and names are ASCII, so a UTF-16 file has many zero bytes, all on one side of its
// pairs; ANSI and UTF-8 text has none.
std::optional<StoreEncoding> Utf16ByItsZeros(std::string_view bytes)
{
    size_t evenZeros = 0;
    size_t oddZeros = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0') {
            ++((i % 2 == 0) ? evenZeros : oddZeros);
        }
    }
    if (bytes.size() % 2 != 0 || evenZeros + oddZeros == 0) {
        return std::nullopt;
    }
    if (oddZeros > 4 * evenZeros) {
        return StoreEncoding::Utf16Le;
    }
    if (evenZeros > 4 * oddZeros) {
        return StoreEncoding::Utf16Be;
    }
    return std::nullopt;
}

bool HoldsByteAbove127(std::string_view bytes)
{
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) > 127) {
            return true;
        }
    }
    return false;
}

} // namespace

DecodedStore DecodeStore(std::string_view bytes)
{
    if (bytes.empty()) {
        return {};
    }
    for (const ByteOrderMark& mark : kByteOrderMarks) {
        if (bytes.starts_with(mark.bytes)) {
            const std::string_view body = bytes.substr(mark.bytes.size());
            if (IsUtf16(mark.encoding)) {
                return {StoreChars(DecodeUtf16(body, IsBigEndian(mark.encoding))), 0, mark.encoding, body.size() % 2 == 0};
            }
            if (auto text = DecodeStrictly(body, CP_UTF8)) {
                return {StoreChars(std::move(*text)), 0, mark.encoding, true};
            }
            return {StoreChars(win::FromUtf8(body)), 0, mark.encoding, false};
        }
    }
    if (const auto utf16 = Utf16ByItsZeros(bytes)) {
        return {StoreChars(DecodeUtf16(bytes, IsBigEndian(*utf16))), 0, *utf16, true};
    }
    if (HoldsByteAbove127(bytes)) {
        if (auto text = DecodeStrictly(bytes, CP_UTF8)) {
            return {StoreChars(std::move(*text)), 0, StoreEncoding::Utf8, true};
        }
    }
    std::wstring text = win::FromAnsi(bytes);
    // A code page of several bytes a character may have sequences that do not come back.
    const bool exact = ComesBackAs(text, bytes);
    return {StoreChars(std::move(text)), 0, StoreEncoding::Ansi, exact};
}

// A file in UTF-16LE, the store's own form, is its own text: the units read are kept as they are.
DecodedStore DecodeStore(StoreBytes bytes)
{
    const std::string_view all = bytes.Bytes();
    const bool marked = all.starts_with(MarkOf(StoreEncoding::Utf16LeMark));
    const bool unmarked = !marked && !all.starts_with(MarkOf(StoreEncoding::Utf8Mark)) &&
                          !all.starts_with(MarkOf(StoreEncoding::Utf16BeMark)) &&
                          Utf16ByItsZeros(all) == StoreEncoding::Utf16Le;
    if (!marked && !unmarked) {
        return DecodeStore(all);
    }
    const bool even = bytes.size % 2 == 0;
    bytes.units.resize(bytes.size / 2);
    return {StoreChars(std::move(bytes.units)), marked ? 1u : 0u, marked ? StoreEncoding::Utf16LeMark : StoreEncoding::Utf16Le,
            even};
}

namespace {

// Whether every piece can be written in `encoding` as it is: no character without a form in
// the code page, and no zero in a file without a mark, which would read back as UTF-16.
bool Fits(const std::vector<std::wstring_view>& pieces, StoreEncoding encoding)
{
    if (IsUtf16(encoding)) {
        return true;
    }
    const bool marked = !MarkOf(encoding).empty();
    std::string scratch;
    for (const std::wstring_view piece : pieces) {
        if (!marked && piece.find(L'\0') != std::wstring_view::npos) {
            return false;
        }
        scratch.clear();
        if (!AppendEncoded(scratch, piece, encoding, [&scratch](std::string_view) {
                scratch.clear();
                return DWORD{0};
            })) {
            return false;
        }
    }
    return true;
}

// The pieces in `encoding`, after its mark, a part of at most kWritePart bytes at a time.
DWORD WriteEncoded(const std::vector<std::wstring_view>& pieces, StoreEncoding encoding, const BytesWrite& write)
{
    std::string part(MarkOf(encoding));
    for (const std::wstring_view piece : pieces) {
        DWORD error = 0;
        const bool encoded = AppendEncoded(part, piece, encoding, [&](std::string_view bytes) {
            error = write(bytes);
            part.clear();
            return error;
        });
        if (error != 0) {
            return error;
        }
        if (!encoded) {
            return ERROR_NO_UNICODE_TRANSLATION;  // Fits said it would
        }
    }
    return part.empty() ? 0 : write(part);
}

} // namespace

DWORD WriteLike(const std::vector<std::wstring_view>& pieces, StoreForm& form, const BytesWrite& write)
{
    if (!form.exact || !Fits(pieces, form.encoding)) {
        form = StoreForm{};
    }
    return WriteEncoded(pieces, form.encoding, write);
}

std::wstring DecodeStoreBytes(std::string_view bytes)
{
    return std::wstring(DecodeStore(bytes).text.View());
}

std::string EncodeStoreText(std::wstring_view text)
{
    return WithMark(MarkOf(StoreEncoding::Utf16LeMark), EncodeUtf16(text, false));
}

} // namespace disabled
