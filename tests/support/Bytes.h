// The bytes of test files: read back from a file, or made up from a seed.
#pragma once

#include <string>

namespace testing_support {

// The whole file as it is on disk; fails the test (and gives what was read) when it cannot be read.
[[nodiscard]] std::string ReadFileBytes(const std::wstring& path);

// `size` bytes of noise, the same for the same seed.
[[nodiscard]] std::string RandomBytes(size_t size, unsigned seed);

} // namespace testing_support
