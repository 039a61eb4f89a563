// Where the files built for the tests are (NOLT_FIXTURE_DIR, as the prefix sees it).
#pragma once

#include <string>

namespace testing_support {

// The Windows path of a file of the fixture folder.
[[nodiscard]] std::wstring FixturePath(const std::wstring& fileName);

} // namespace testing_support
