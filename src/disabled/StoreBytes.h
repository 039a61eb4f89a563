// The store file's bytes as read once, and the fingerprint a writer tells by whether the file
// is still the one it read, without keeping a second copy of a file of many megabytes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace disabled {

// Held in UTF-16 code units, so that a file in UTF-16LE (the store's own form) is its text in
// place, without a copy.
struct StoreBytes {
    std::wstring units;  // the bytes, a last odd byte in a unit of its own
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

// Bytes given piece by piece, cut anywhere, give the fingerprint of all of them at once.
class FingerprintMaker {
public:
    void Add(std::string_view bytes) noexcept;
    [[nodiscard]] Fingerprint Result() const noexcept;

private:
    void AddWord(std::uint64_t word) noexcept;
    Fingerprint m_print{0, 0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full};
    unsigned char m_pending[8]{};
    size_t m_pendingSize = 0;
};

[[nodiscard]] Fingerprint FingerprintOf(std::string_view bytes) noexcept;
// The file's fingerprint, read a piece at a time; 0 or the system's error code.
[[nodiscard]] DWORD FingerprintOfFile(const std::wstring& path, Fingerprint& print);

} // namespace disabled
