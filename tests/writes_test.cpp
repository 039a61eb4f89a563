// Writing bytes to a file through the one write loop that the text export's append and the
// console's output to a pipe or a file share: a short write goes on with the rest, a write
// that writes nothing ends it with an error, and a failed append leaves the file as it was.
#include "cli/Streams.h"
#include "win/FileAppend.h"
#include "win/Handles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// Wine's writes to a disk file always write everything: a disk that takes a few bytes at a
// time, or none at all while saying it succeeded, comes from this seam.
class ChunkedWrites : public win::FileWrites {
public:
    explicit ChunkedWrites(DWORD perCall) : m_perCall(perCall), m_scope(*this) {}
    int calls = 0;

    DWORD Write(HANDLE file, const void* data, DWORD size, DWORD& written) override
    {
        ++calls;
        written = 0;
        return m_perCall == 0 ? 0 : Real().Write(file, data, std::min(size, m_perCall), written);
    }

private:
    DWORD m_perCall;
    win::ScopedSeam<win::FileWrites> m_scope;
};

class Writes : public testing::Test {
protected:
    Writes() : m_path(fs::temp_directory_path() / ("nolt-writes-" + std::to_string(::GetCurrentProcessId()))) {}
    ~Writes() override { fs::remove(m_path); }

    [[nodiscard]] std::wstring Path() const { return m_path.wstring(); }
    void Put(const std::string& bytes) const { std::ofstream(m_path, std::ios::binary) << bytes; }
    [[nodiscard]] std::string Bytes() const
    {
        std::ifstream in(m_path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    fs::path m_path;
};

// The console program's stream to a file, as a redirection gives it.
DWORD WriteToStream(const std::wstring& path, const std::string& text)
{
    const win::UniqueKernelHandle file(::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(file);
    return cli::WriteUtf8(file.get(), text);
}

struct Writer {
    const char* what;
    std::function<DWORD(const std::wstring& path, const std::string& text)> write;
};

const Writer kWriters[] = {
    {"the console's stream", WriteToStream},
    {"the export's append", [](const std::wstring& path, const std::string& text) {
         return win::AppendToFile(path, text);
     }},
};

} // namespace

TEST_F(Writes, AShortWriteGoesOnWithTheRest)
{
    const std::string text = "Name\tCommand\r\nTool\tc:\\tool.exe \xE2\x82\xAC\r\n";
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.what);
        Put("earlier\r\n");
        {
            ChunkedWrites disk(3);
            EXPECT_EQ(writer.write(Path(), text), 0u);
            EXPECT_EQ(disk.calls, static_cast<int>((text.size() + 2) / 3));
        }
        EXPECT_EQ(Bytes(), "earlier\r\n" + text);
    }
}

TEST_F(Writes, AWriteThatWritesNothingEndsWithAnErrorAndTheAppendLeavesTheFileAsItWas)
{
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.what);
        Put("earlier\r\n");
        ChunkedWrites disk(0);
        EXPECT_EQ(writer.write(Path(), "more text"), static_cast<DWORD>(ERROR_WRITE_FAULT));
        EXPECT_EQ(disk.calls, 1) << "asked again for ever";
        EXPECT_EQ(Bytes(), "earlier\r\n");
    }
}
