// Work shared among threads, and memory of many pages made present at once: every part runs
// once, a part's exception reaches the caller only after the others ended, and big blocks
// behave as the heap's.
#include "win/Parallel.h"
#include "win/PresentPages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

TEST(Parallel, EveryPartRunsOnceAndTheSharesCoverTheItemsInOrder)
{
    for (const size_t parts : {size_t{1}, size_t{2}, size_t{8}, size_t{40}}) {
        std::vector<std::atomic<int>> runs(parts);
        win::ForEachPart(parts, [&](size_t part) { ++runs[part]; });
        for (size_t part = 0; part < parts; ++part) {
            EXPECT_EQ(runs[part].load(), 1) << "part " << part << " of " << parts;
        }
        for (const size_t items : {size_t{0}, size_t{1}, parts, size_t{1000003}}) {
            size_t next = 0;
            for (size_t part = 0; part < parts; ++part) {
                const win::Share share = win::ShareOf(items, part, parts);
                EXPECT_EQ(share.first, next) << items << " items, part " << part << " of " << parts;
                EXPECT_LE(share.end - share.first, items / parts + 1);
                next = share.end;
            }
            EXPECT_EQ(next, items);
        }
    }
    EXPECT_EQ(win::PartsFor(10, 100), 1u) << "a small job stays on the calling thread";
}

TEST(Parallel, APartsExceptionIsThrownAgainOnceEveryOtherPartEnded)
{
    constexpr size_t kParts = 8;
    std::vector<std::atomic<int>> ended(kParts);
    const auto run = [&] {
        win::ForEachPart(kParts, [&](size_t part) {
            if (part == 3 || part == 5) {
                throw std::runtime_error("part failed");
            }
            ++ended[part];
        });
    };
    EXPECT_THROW(run(), std::runtime_error);
    for (size_t part = 0; part < kParts; ++part) {
        EXPECT_EQ(ended[part].load(), part == 3 || part == 5 ? 0 : 1) << "part " << part;
    }
}

TEST(PresentPages, ABigVectorReadsAsZerosAndKeepsItsValuesAsItGrows)
{
    using Big = std::vector<std::uint8_t, win::PresentAllocator<std::uint8_t>>;
    constexpr size_t kCount = win::kManyPagesFrom + 1;
    Big values(kCount);
    bool zeros = true;
    for (size_t at = 0; at < kCount; at += 1021) {
        zeros = zeros && values[at] == 0;
        values[at] = static_cast<std::uint8_t>(at);
    }
    EXPECT_TRUE(zeros);
    values.resize(kCount + kCount / 2, 7);  // a new block of present pages, the old one given back
    EXPECT_EQ(values[1021 * 5], static_cast<std::uint8_t>(1021 * 5));
    EXPECT_EQ(values.back(), 7u);
    Big small(16, 1);  // from the heap
    EXPECT_EQ(small.back(), 1u);
}

} // namespace
