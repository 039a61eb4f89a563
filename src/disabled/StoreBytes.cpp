// The store file's bytes and their fingerprint.
#include "disabled/StoreBytes.h"

#include "win/Files.h"

#include <cstring>

namespace disabled {

DWORD ReadStoreFile(const std::wstring& path, StoreBytes& bytes)
{
    bytes = {};
    size_t read = 0;
    const DWORD error = win::ReadWholeFile(
        path,
        [&bytes](size_t size) {
            bytes.units.resize((size + 1) / 2);
            return reinterpret_cast<char*>(bytes.units.data());
        },
        read);
    bytes.size = error == 0 ? read : 0;
    bytes.units.resize((bytes.size + 1) / 2);
    return error;
}

namespace {

std::uint64_t RotateLeft(std::uint64_t value, int by) noexcept
{
    return (value << by) | (value >> (64 - by));
}

} // namespace

// Two lanes of multiply and rotate over 8-byte words, each with its own constants.
void FingerprintMaker::AddWord(std::uint64_t word) noexcept
{
    m_print.first = RotateLeft(m_print.first ^ word, 29) * 0x9FB21C651E98DF25ull;
    m_print.second = RotateLeft(m_print.second + word * 0xD6E8FEB86659FD93ull, 37) ^ (m_print.second >> 17);
}

void FingerprintMaker::Add(std::string_view bytes) noexcept
{
    m_print.size += bytes.size();
    while (m_pendingSize != 0 && m_pendingSize < 8 && !bytes.empty()) {
        m_pending[m_pendingSize++] = static_cast<unsigned char>(bytes.front());
        bytes.remove_prefix(1);
    }
    if (m_pendingSize == 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, m_pending, 8);
        AddWord(word);
        m_pendingSize = 0;
    }
    while (bytes.size() >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data(), 8);
        AddWord(word);
        bytes.remove_prefix(8);
    }
    for (const char byte : bytes) {
        m_pending[m_pendingSize++] = static_cast<unsigned char>(byte);
    }
}

Fingerprint FingerprintMaker::Result() const noexcept
{
    FingerprintMaker last = *this;
    std::uint64_t tail = 0;
    std::memcpy(&tail, m_pending, m_pendingSize);
    last.AddWord(tail ^ (static_cast<std::uint64_t>(m_pendingSize) << 56));
    last.AddWord(m_print.size);
    return last.m_print;
}

Fingerprint FingerprintOf(std::string_view bytes) noexcept
{
    FingerprintMaker maker;
    maker.Add(bytes);
    return maker.Result();
}

DWORD FingerprintOfFile(const std::wstring& path, Fingerprint& print)
{
    FingerprintMaker maker;
    const DWORD error = win::ReadFileInChunks(path, [&maker](std::string_view chunk) { maker.Add(chunk); });
    print = maker.Result();
    return error;
}

} // namespace disabled
