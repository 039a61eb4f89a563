// The store's text as last read, known for as long as something else holds it: the rows of a big
// section point into it (entries::RowText), and a store read again while its bytes are the same
// is not read into a second buffer beside it.
#pragma once

#include "disabled/StoreBytes.h"
#include "disabled/StoreEncoding.h"

#include <memory>
#include <optional>
#include <string>

namespace disabled {

struct ReadText {
    std::shared_ptr<const StoreChars> text;  // as decoded
    size_t from = 0;                           // where the lines begin (after a byte-order mark)
    StoreForm form;
    Fingerprint print;  // of the file's bytes it was decoded from
};

// Texts smaller than this are read again: they cost less than the fingerprint's own read.
inline constexpr size_t kHeldTextFrom = size_t{1} << 20;  // characters

// Remembers a text read from `path` without holding it; a small one is not remembered.
void RememberReadText(const std::wstring& path, const ReadText& read);
// The text last read from `path` while something still holds it and the file's bytes are still
// those it was decoded from (their fingerprint, read a piece at a time); else nothing, and the
// caller reads the file.
[[nodiscard]] std::optional<ReadText> TextStillHeld(const std::wstring& path);

} // namespace disabled
