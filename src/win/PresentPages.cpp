// Memory whose pages are made present by a few threads at once.
#include "win/PresentPages.h"

#include "win/Parallel.h"

#include <windows.h>

namespace win {

namespace {

constexpr size_t kPage = 4096;
constexpr size_t kPagesAPartAtLeast = 256;  // a megabyte: less is not worth a thread

void TouchPages(void* pages, size_t bytes)
{
    const size_t count = (bytes + kPage - 1) / kPage;
    const size_t parts = PartsFor(count, kPagesAPartAtLeast);
    ForEachPart(parts, [&](size_t part) {
        volatile char* const first = static_cast<char*>(pages);
        const Share share = ShareOf(count, part, parts);
        for (size_t page = share.first; page < share.end; ++page) {
            first[page * kPage] = 0;
        }
    });
}

} // namespace

void* PresentPages(size_t bytes) noexcept
{
    void* pages = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (pages == nullptr) {
        return nullptr;
    }
    try {
        TouchPages(pages, bytes);
    } catch (...) {
        // Not one thread could be started: the pages are still committed, present or not.
    }
    return pages;
}

void FreePresentPages(void* pages) noexcept
{
    if (pages != nullptr) {
        ::VirtualFree(pages, 0, MEM_RELEASE);
    }
}

PageBlock::PageBlock(size_t bytes) : m_pages(PresentPages(bytes)), m_size(bytes)
{
    if (bytes != 0 && !m_pages) {
        throw std::bad_alloc();
    }
}

} // namespace win
