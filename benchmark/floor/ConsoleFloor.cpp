// The console program's floors: the platform work a perfect console program cannot avoid, as a
// console program of its own, so that its start-up and its peak working set are measured as
// the program's are.
//   console_floor list              the user's 64-bit Run key as UTF-8 CSV (name, data) to the
//                                   standard output
//   console_floor change FILE NAME… for each name one RegDeleteValueW and one line appended to FILE
#include <windows.h>

#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr size_t kChunk = 64 * 1024;

// Converts in two calls, the first only to learn the byte count, so the string grows by exactly
// what the second writes. The length is passed explicitly because a view need not end in a null.
void AppendUtf8(std::string& out, std::wstring_view text)
{
    // WideCharToMultiByte refuses a length of 0, and AppendCell does pass empty pieces, for one
    // when a cell starts with a quote.
    if (text.empty()) {
        return;
    }
    const int length = static_cast<int>(text.size());
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(bytes));
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data() + at, bytes, nullptr, nullptr);
}

// RFC 4180's quoting, which any honest CSV writer pays for.
void AppendCell(std::string& out, std::wstring_view cell)
{
    if (cell.find_first_of(L",\"\r\n") == std::wstring_view::npos) {
        AppendUtf8(out, cell);
        return;
    }
    out += '"';
    for (size_t start = 0;;) {
        const size_t quote = cell.find(L'"', start);
        // Without a further quote the count is still at least what is left, and substr cuts it to
        // the end. The cell a"b is written as a, two quotes, then b, all within the outer quotes.
        AppendUtf8(out, cell.substr(start, quote - start));
        if (quote == std::wstring_view::npos) {
            break;
        }
        out += "\"\"";
        start = quote + 1;
    }
    out += '"';
}

void Flush(HANDLE out, std::string& bytes)
{
    DWORD written = 0;
    ::WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    bytes.clear();
}

// Gathers rows in one string and writes it in large pieces, to keep the system calls few. If the
// key cannot be opened, the header alone is written and the result is still 0.
int List()
{
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    std::string bytes = "Entry Name,Entry Data (Command)\r\n";
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ | KEY_WOW64_64KEY, &key) == ERROR_SUCCESS) {
        DWORD count = 0;
        DWORD maxName = 0;
        DWORD maxData = 0;
        ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &maxName, &maxData,
                           nullptr, nullptr);
        // The longest name is reported in characters without its null, hence the one more.
        std::vector<wchar_t> name(maxName + 1);
        // The longest data is reported in bytes; the extra element covers an odd byte and keeps
        // the buffer from being empty. 7 bytes give 3 + 1 elements, room for 8.
        std::vector<wchar_t> data(maxData / sizeof(wchar_t) + 1);
        for (DWORD index = 0; index < count; ++index) {
            // RegEnumValueW replaces both sizes with those of the value it read, so they are set
            // to the full room again for each value.
            DWORD nameLength = maxName + 1;
            DWORD dataBytes = maxData;
            DWORD type = 0;
            if (::RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type,
                                reinterpret_cast<BYTE*>(data.data()), &dataBytes) != ERROR_SUCCESS) {
                // A value that cannot be read, such as one that outgrew the buffers since they
                // were sized, is left out and the listing goes on.
                continue;
            }
            size_t dataLength = dataBytes / sizeof(wchar_t);
            // Stored strings may end in no null, one or several, and none belongs in the CSV: 6
            // bytes holding "ab" and a null make 3 characters, cut to 2.
            while (dataLength > 0 && data[dataLength - 1] == L'\0') {
                --dataLength;
            }
            AppendCell(bytes, std::wstring_view(name.data(), nameLength));
            bytes += ',';
            AppendCell(bytes, std::wstring_view(data.data(), dataLength));
            bytes += "\r\n";
            // Checked after a whole row, so a piece may exceed kChunk by part of a row but never
            // splits one.
            if (bytes.size() >= kChunk) {
                Flush(out, bytes);
            }
        }
        ::RegCloseKey(key);
    }
    Flush(out, bytes);
    return 0;
}

// Returns 0 when the key and file opened and every deletion succeeded, otherwise 1; no further
// name is tried after a deletion that fails.
int Change(const wchar_t* file, int count, wchar_t** names)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
        return 1;
    }
    // With FILE_APPEND_DATA and no general write access, each write lands at the end of the file;
    // OPEN_ALWAYS keeps what is there or creates the file.
    const HANDLE appended = ::CreateFileW(file, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
    int failed = appended == INVALID_HANDLE_VALUE ? 1 : 0;
    for (int i = 0; i < count && failed == 0; ++i) {
        failed = ::RegDeleteValueW(key, names[i]) == ERROR_SUCCESS ? 0 : 1;
        std::string line;
        AppendUtf8(line, names[i]);
        line += "=\r\n";
        DWORD written = 0;
        ::WriteFile(appended, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }
    if (appended != INVALID_HANDLE_VALUE) {
        ::CloseHandle(appended);
    }
    ::RegCloseKey(key);
    return failed;
}

} // namespace

// For `change FILE A B` argc is 5, so Change gets a count of 2 and names starting at A. Exit code
// 2 marks a wrong command line, apart from the 1 of a failed change.
int wmain(int argc, wchar_t** argv)
{
    if (argc >= 2 && std::wcscmp(argv[1], L"list") == 0) {
        return List();
    }
    if (argc >= 3 && std::wcscmp(argv[1], L"change") == 0) {
        return Change(argv[2], argc - 3, argv + 3);
    }
    return 2;
}
