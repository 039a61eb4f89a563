// Reads through the plain API, not the program's own file helpers, so a fault in those cannot
// hide itself from the test that reads their result.
#include "support/Bytes.h"

#include "win/Handles.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <random>

namespace testing_support {

std::string ReadFileBytes(const std::wstring& path)
{
    const win::UniqueKernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = ::GetLastError();
        ADD_FAILURE() << "cannot open " << win::ToUtf8(path) << ": " << error;
        return {};
    }
    std::string bytes;
    std::string buffer(64 * 1024, '\0');
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
            const DWORD error = ::GetLastError();
            ADD_FAILURE() << "cannot read " << win::ToUtf8(path) << ": " << error;
            break;
        }
        if (read == 0) {
            break;
        }
        bytes.append(buffer, 0, read);
    }
    return bytes;
}

std::string RandomBytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& b : bytes) {
        b = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

} // namespace testing_support
