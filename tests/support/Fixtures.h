// The files built for the tests (NOLT_FIXTURE_DIR, as the prefix sees it), and shortcuts made by them.
#pragma once

#include <string>

namespace testing_support {

// A path named by an environment variable, as the prefix sees it (a Unix path is drive Z:).
[[nodiscard]] std::wstring PathFromEnvironment(const wchar_t* variable);

// The Windows path of a file of the fixture folder.
[[nodiscard]] std::wstring FixturePath(const std::wstring& fileName);

// Saves a shell shortcut at `shortcut` to `target`, started with `arguments`; fails the test if it cannot.
void CreateShortcut(const std::wstring& shortcut, const std::wstring& target, const std::wstring& arguments = {});

} // namespace testing_support
