// The encodings the store file is read in, and how it is written back: in the file's own
// encoding while every character fits, else once converted to UTF-16LE with a byte-order mark.
#pragma once

#include "disabled/StoreBytes.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace disabled {

enum class StoreEncoding {
    Ansi,        // the code page the platform uses
    Utf8,        // no mark: valid UTF-8 holding a byte above 127
    Utf8Mark,
    Utf16Le,     // no mark: the zero bytes of ASCII characters show the order
    Utf16LeMark, // what the store is converted to, and what a new store is written in
    Utf16Be,
    Utf16BeMark,
};

struct DecodedStore {
    StoreChars text;
    size_t from = 0;  // where the text begins in `text`: after a byte-order mark read in place
    StoreEncoding encoding = StoreEncoding::Utf16LeMark;
    // The text encoded again gives the bytes read: false after bytes that are not valid in the
    // encoding (they read as U+FFFD), which are then not written back in it.
    bool exact = true;
};

// By a byte-order mark; without one, UTF-16 when its zero bytes show it, UTF-8 when it is valid
// UTF-8 and holds a byte above 127, else ANSI. No bytes at all are a new store.
[[nodiscard]] DecodedStore DecodeStore(std::string_view bytes);
// The same from the bytes as read, which a file in UTF-16LE becomes the text of in place.
[[nodiscard]] DecodedStore DecodeStore(StoreBytes bytes);
// How a store is written back: the encoding it was read in, and whether that reading was exact.
struct StoreForm {
    StoreEncoding encoding = StoreEncoding::Utf16LeMark;
    bool exact = true;
};
// Takes a part of a file's bytes; returns 0 or the system's error code, which ends the write.
using BytesWrite = std::function<DWORD(std::string_view bytes)>;
// Writes the text given in pieces (StoreText::Pieces) to `write` in `form` when it is exact and
// every character fits, else as UTF-16LE with a byte-order mark; `form` becomes the one used.
// The bytes go a megabyte or so at a time, never held whole. Returns 0 or the first error.
[[nodiscard]] DWORD WriteLike(const std::vector<std::wstring_view>& pieces, StoreForm& form, const BytesWrite& write);

// DecodeStore's text alone.
[[nodiscard]] std::wstring DecodeStoreBytes(std::string_view bytes);
// UTF-16LE with a byte-order mark.
[[nodiscard]] std::string EncodeStoreText(std::wstring_view text);

} // namespace disabled
