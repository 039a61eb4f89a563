// The store file's bytes as read once, and the fingerprint a writer tells by whether the file
// is still the one it read, without keeping a second copy of a file of many megabytes.
#pragma once

#include "disabled/StoreChars.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace disabled {

// Held in UTF-16 code units, so that a file in UTF-16LE (the store's own form) is its text in
// place, without a copy.
struct StoreBytes {
    StoreChars::Units units;  // the bytes, a last odd byte in a unit of its own
    size_t size = 0;     // in bytes
    [[nodiscard]] std::string_view Bytes() const noexcept
    {
        return {reinterpret_cast<const char*>(units.data()), size};
    }
};

// The whole file; 0 or the system's error code, as win::ReadWholeFile.
[[nodiscard]] DWORD ReadStoreFile(const std::wstring& path, StoreBytes& bytes);

// The length of the bytes and a hash of 128 bits: two files that differ have the same
// fingerprint by chance alone, never by a hand edit or a writer's change.
struct Fingerprint {
    std::uint64_t size = 0;
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    bool operator==(const Fingerprint&) const = default;
};

// Bytes given piece by piece, cut anywhere, give the fingerprint of all of them at once. They are
// hashed a megabyte at a time and the blocks' hashes in turn, so that the bytes of a big file
// held whole are hashed by a few threads (FingerprintOf) to the same fingerprint.
class FingerprintMaker {
public:
    void Add(std::string_view bytes) noexcept;
    [[nodiscard]] Fingerprint Result() const noexcept;

    static constexpr size_t kBlock = size_t{1} << 20;
    // Two lanes of 64 bits over 8-byte words, the last few bytes of a piece kept for the next.
    struct Lanes {
        std::uint64_t first = 0x9E3779B97F4A7C15ull;
        std::uint64_t second = 0xC2B2AE3D27D4EB4Full;
        unsigned char pending[8]{};
        size_t pendingSize = 0;
        std::uint64_t size = 0;
        void AddWord(std::uint64_t word) noexcept;
        void Add(std::string_view bytes) noexcept;
        // Its bytes' hash, its tail and length in.
        [[nodiscard]] Lanes Ended() const noexcept;
    };

private:
    Lanes m_blocks;  // over the hashes of the blocks ended
    Lanes m_block;   // over the bytes of the block not ended yet
};

[[nodiscard]] Fingerprint FingerprintOf(std::string_view bytes);
// The file's fingerprint, read a piece at a time; 0 or the system's error code.
[[nodiscard]] DWORD FingerprintOfFile(const std::wstring& path, Fingerprint& print);

} // namespace disabled
