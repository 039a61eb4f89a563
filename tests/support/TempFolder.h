// A folder of the test's own under the temporary folder, removed with everything in it.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testing_support {

class TempFolder {
public:
    // "<temp>\<prefix><process id>": tests in other processes never meet in it.
    explicit TempFolder(const std::string& prefix)
        : m_path(std::filesystem::temp_directory_path() / (prefix + std::to_string(::GetCurrentProcessId())))
    {
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    [[nodiscard]] std::wstring File(const wchar_t* name) const { return (m_path / name).wstring(); }
    [[nodiscard]] std::wstring Path() const { return m_path.wstring(); }

private:
    std::filesystem::path m_path;
};

} // namespace testing_support
