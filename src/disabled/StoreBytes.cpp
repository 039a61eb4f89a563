// The store file's bytes and their fingerprint.
#include "disabled/StoreBytes.h"

#include "win/Files.h"
#include "win/Parallel.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace disabled {

// Reads the store file into UTF-16 units and hashes bytes into a length and two 64-bit lanes.
// Input is cut into blocks of kBlock bytes, each hashed by its own Lanes, and the ended hashes go
// in order into an outer Lanes. FingerprintMaker does so as pieces arrive, FingerprintOf over
// several parts; both share AddBlock and FingerprintOfBlocks, which keeps their results equal.
DWORD ReadStoreFile(const std::wstring& path, StoreBytes& bytes)
{
    bytes = {};
    size_t read = 0;
    const DWORD error = win::ReadWholeFile(
        path,
        [&bytes](size_t size) {
            // Rounded up so that an odd last byte has room: 5 bytes take 3 units.
            bytes.units.resize((size + 1) / 2);
            return reinterpret_cast<char*>(bytes.units.data());
        },
        read);
    bytes.size = error == 0 ? read : 0;
    bytes.units.resize((bytes.size + 1) / 2);
    return error;
}

namespace {

// `by` must stay within 1 to 63, as a shift by 64 is undefined.
std::uint64_t RotateLeft(std::uint64_t value, int by) noexcept
{
    return (value << by) | (value >> (64 - by));
}

} // namespace

// Each lane multiplies and rotates with its own constants.
void FingerprintMaker::Lanes::AddWord(std::uint64_t word) noexcept
{
    first = RotateLeft(first ^ word, 29) * 0x9FB21C651E98DF25ull;
    second = RotateLeft(second + word * 0xD6E8FEB86659FD93ull, 37) ^ (second >> 17);
}

// Cuts between pieces leave no trace: 3 bytes, then 10, make one word of 3 + 5 and leave 5
// pending.
void FingerprintMaker::Lanes::Add(std::string_view bytes) noexcept
{
    size += bytes.size();
    while (pendingSize != 0 && pendingSize < 8 && !bytes.empty()) {
        pending[pendingSize++] = static_cast<unsigned char>(bytes.front());
        bytes.remove_prefix(1);
    }
    if (pendingSize == 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, pending, 8);
        AddWord(word);
        pendingSize = 0;
    }
    while (bytes.size() >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data(), 8);
        AddWord(word);
        bytes.remove_prefix(8);
    }
    for (const char byte : bytes) {
        pending[pendingSize++] = static_cast<unsigned char>(byte);
    }
}

// Works on a copy, so the lanes can take more bytes. The tail is at most 7 bytes, and its length
// in the top byte tells a tail of one zero byte from a tail of two.
FingerprintMaker::Lanes FingerprintMaker::Lanes::Ended() const noexcept
{
    Lanes last = *this;
    std::uint64_t tail = 0;
    std::memcpy(&tail, pending, pendingSize);
    last.AddWord(tail ^ (static_cast<std::uint64_t>(pendingSize) << 56));
    last.AddWord(size);
    return last;
}

namespace {

void AddBlock(FingerprintMaker::Lanes& blocks, const FingerprintMaker::Lanes& block) noexcept
{
    const FingerprintMaker::Lanes ended = block.Ended();
    blocks.AddWord(ended.first);
    blocks.AddWord(ended.second);
    // Counts the block's own bytes, not the 16 of its hash, so the fingerprint's size is the
    // input's length.
    blocks.size += block.size;
}

Fingerprint FingerprintOfBlocks(const FingerprintMaker::Lanes& blocks) noexcept
{
    const FingerprintMaker::Lanes ended = blocks.Ended();
    return {blocks.size, ended.first, ended.second};
}

} // namespace

void FingerprintMaker::Add(std::string_view bytes) noexcept
{
    while (!bytes.empty()) {
        const size_t take = std::min(bytes.size(), kBlock - static_cast<size_t>(m_block.size));
        m_block.Add(bytes.substr(0, take));
        bytes.remove_prefix(take);
        // A full block is closed at once; otherwise `take` would be 0 on the next round and the
        // loop would not end.
        if (m_block.size == kBlock) {
            AddBlock(m_blocks, m_block);
            m_block = Lanes{};
        }
    }
}

Fingerprint FingerprintMaker::Result() const noexcept
{
    Lanes blocks = m_blocks;
    // An exact multiple of kBlock adds no empty block, matching the count in FingerprintOf.
    if (m_block.size != 0) {
        AddBlock(blocks, m_block);
    }
    return FingerprintOfBlocks(blocks);
}

// The blocks hashed side by side, then their hashes in order, as the maker does one after another.
Fingerprint FingerprintOf(std::string_view bytes)
{
    const size_t count = (bytes.size() + FingerprintMaker::kBlock - 1) / FingerprintMaker::kBlock;
    std::vector<FingerprintMaker::Lanes> block(count);
    const size_t parts = win::PartsFor(count, 4);
    win::ForEachPart(parts, [&](size_t part) {
        const win::Share share = win::ShareOf(count, part, parts);
        for (size_t at = share.first; at < share.end; ++at) {
            // Each part fills only its own elements, so the threads need no lock; the last block
            // may be shorter.
            block[at].Add(bytes.substr(at * FingerprintMaker::kBlock, FingerprintMaker::kBlock));
        }
    });
    FingerprintMaker::Lanes blocks;
    for (const FingerprintMaker::Lanes& one : block) {
        AddBlock(blocks, one);
    }
    return FingerprintOfBlocks(blocks);
}

DWORD FingerprintOfFile(const std::wstring& path, Fingerprint& print)
{
    FingerprintMaker maker;
    const DWORD error = win::ReadFileInChunks(path, [&maker](std::string_view chunk) { maker.Add(chunk); });
    // Set even on an error, then covering only the chunks that came, so check the error first.
    print = maker.Result();
    return error;
}

} // namespace disabled
