// The store's text as last read, while it is held elsewhere.
#include "disabled/HeldStoreText.h"

#include <mutex>
#include <utility>

namespace disabled {

namespace {

struct Remembered {
    std::wstring path;
    std::weak_ptr<const StoreChars> text;
    size_t from = 0;
    StoreForm form;
    Fingerprint print;
};

// The start reads the store on a thread of its own while the window may read it too.
std::mutex& Guard()
{
    static std::mutex guard;
    return guard;
}

Remembered& Last()
{
    static Remembered last;
    return last;
}

} // namespace

void RememberReadText(const std::wstring& path, const ReadText& read)
{
    if (!read.text || read.text->size() < kHeldTextFrom) {
        return;
    }
    const std::lock_guard<std::mutex> lock(Guard());
    Last() = Remembered{path, read.text, read.from, read.form, read.print};
}

std::optional<ReadText> TextStillHeld(const std::wstring& path)
{
    ReadText held;
    {
        const std::lock_guard<std::mutex> lock(Guard());
        const Remembered& last = Last();
        held = ReadText{last.text.lock(), last.from, last.form, last.print};
        if (!held.text || last.path != path) {
            return std::nullopt;
        }
    }
    Fingerprint now;
    if (FingerprintOfFile(path, now) != 0 || now != held.print) {
        return std::nullopt;
    }
    return held;
}

} // namespace disabled
