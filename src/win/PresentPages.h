// Memory of many megabytes whose pages are made present by a few threads at once before it is
// handed out. The first touch of a fresh page costs far more than writing it (under Wine here,
// 100 MB took 66 ms touched on one thread, 16 ms on eight, and 6 ms to write once present), and
// a big store's text and its rows are mostly fresh pages.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace win {

// From this size on, memory comes from PresentPages; below it, from the heap as always. Every page
// of the block is made present, its room to grow too: a vector of a key of 100,000 values (18 MB
// of rows) would hold its unused room in the working set, so only blocks far larger are.
inline constexpr size_t kManyPagesFrom = size_t{64} << 20;

// `bytes` of committed memory, every page touched (it reads as zeros); nullptr when the system
// has none to give. Freed with FreePresentPages.
[[nodiscard]] void* PresentPages(size_t bytes) noexcept;
void FreePresentPages(void* pages) noexcept;

// Owns a block of PresentPages.
class PageBlock {
public:
    PageBlock() = default;
    // Throws std::bad_alloc when the memory is not to be had.
    explicit PageBlock(size_t bytes);
    [[nodiscard]] void* data() const noexcept { return m_pages.get(); }
    [[nodiscard]] size_t size() const noexcept { return m_size; }

private:
    struct Free {
        void operator()(void* pages) const noexcept { FreePresentPages(pages); }
    };
    std::unique_ptr<void, Free> m_pages;
    size_t m_size = 0;
};

// The standard allocator, but for a block of kManyPagesFrom or more: a vector of half a million
// rows is made in pages already present.
template <class T>
struct PresentAllocator {
    using value_type = T;

    PresentAllocator() noexcept = default;
    template <class U>
    PresentAllocator(const PresentAllocator<U>&) noexcept  // NOLINT(google-explicit-constructor): allocators convert
    {
    }

    [[nodiscard]] T* allocate(size_t count)
    {
        if (count > static_cast<size_t>(-1) / sizeof(T)) {
            throw std::bad_array_new_length();
        }
        if (!IsMany(count)) {
            return std::allocator<T>().allocate(count);
        }
        void* pages = PresentPages(count * sizeof(T));
        if (pages == nullptr) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(pages);
    }
    void deallocate(T* block, size_t count) noexcept
    {
        if (IsMany(count)) {
            FreePresentPages(block);
        } else {
            std::allocator<T>().deallocate(block, count);
        }
    }

    template <class U>
    friend bool operator==(const PresentAllocator&, const PresentAllocator<U>&) noexcept
    {
        return true;
    }

private:
    static bool IsMany(size_t count) noexcept { return count * sizeof(T) >= kManyPagesFrom; }
};

} // namespace win
