// The floors: what the platform itself costs to show the same rows in a bare virtual list, shown
// on screen and painted as the program's list is. A floor reads what the program reads (the key,
// its switch key and the store; the folder and the version blocks of the rows it draws), keeps
// each row's fields once, and stops when the list has painted its visible rows.
#pragma once

#include <windows.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// Sent to a floor's window as a WM_COMMAND from another process: read again and paint.
inline constexpr WORD kFloorRefreshCommand = 1001;

// A shown window holding a bare virtual report list (LVS_OWNERDATA) of the given column widths:
// it asks its floor for the cells of the rows it paints.
class VirtualFloor {
public:
    // Shown at once, or by Show when the rows are to be read before the first frame.
    VirtualFloor(const std::vector<int>& columnWidths, SIZE listSize, bool shown = true);
    virtual ~VirtualFloor();
    VirtualFloor(const VirtualFloor&) = delete;
    VirtualFloor& operator=(const VirtualFloor&) = delete;

    [[nodiscard]] HWND Window() const { return m_host; }
    [[nodiscard]] HWND List() const { return m_list; }
    [[nodiscard]] int ItemCount() const;
    // Reads the rows again (the old ones go first) and paints the list's visible rows.
    void Refresh();
    void Show() const;

protected:
    virtual void ReadRows() = 0;
    [[nodiscard]] virtual size_t RowCount() const = 0;
    // The cell's text into `buffer` of `size` characters.
    virtual void Cell(size_t row, int column, wchar_t* buffer, int size) = 0;

private:
    static LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_host = nullptr;
    HWND m_list = nullptr;
};

// A value's or a file's Windows switch as its 12 bytes hold it: the first byte's flags (0 where
// the name has none), and the moment it went off.
struct SwitchBytes {
    BYTE flags = 0;
    FILETIME offSince{};
};

// A registry key's values, each value's Windows switch from the switch key (a name's 12 bytes,
// drawn as "On" or "Off since <date> <time>"), and the store's bytes read once for the marks.
class RegistryFloor : public VirtualFloor {
public:
    struct Source {
        HKEY hive = HKEY_CURRENT_USER;
        std::wstring keyPath;
        REGSAM view = KEY_WOW64_64KEY;
        std::wstring switchPath;  // the key of the values' switches
        std::wstring storePath;   // the store file
    };
    RegistryFloor(const std::vector<int>& columnWidths, SIZE listSize, std::vector<Source> sources,
                  bool shown = true);

protected:
    void ReadRows() override;
    [[nodiscard]] size_t RowCount() const override { return m_rows.size(); }
    void Cell(size_t row, int column, wchar_t* buffer, int size) override;

private:
    struct Row {
        std::wstring name;
        std::wstring command;
        const Source* source = nullptr;
        SwitchBytes startupSwitch;
    };
    void ReadSource(const Source& source);

    std::vector<Source> m_sources;
    std::vector<Row> m_rows;
};

// A folder's files and their switches (the switch key of the folder's hive); a file's version
// strings read the first time its row is painted.
class FolderFloor : public VirtualFloor {
public:
    struct Source {
        std::wstring folder;
        HKEY switchHive = HKEY_CURRENT_USER;
    };
    FolderFloor(const std::vector<int>& columnWidths, SIZE listSize, std::vector<Source> folders);

protected:
    void ReadRows() override;
    [[nodiscard]] size_t RowCount() const override { return m_rows.size(); }
    void Cell(size_t row, int column, wchar_t* buffer, int size) override;

private:
    struct Row {
        std::wstring name;
        std::wstring path;
        std::unique_ptr<std::array<std::wstring, 10>> version;  // read when first painted
        SwitchBytes startupSwitch;
    };

    std::vector<Source> m_folders;
    std::vector<Row> m_rows;
};

// Each subkey's values read with RegEnumValueW: one row a subkey, its values' data its cells (an
// Active Setup component), or one row a value (the commands of a RunOnceEx list).
class SubkeysFloor : public VirtualFloor {
public:
    struct Source {
        HKEY hive = HKEY_LOCAL_MACHINE;
        std::wstring keyPath;
        REGSAM view = KEY_WOW64_64KEY;
        bool rowPerValue = false;
    };
    SubkeysFloor(const std::vector<int>& columnWidths, SIZE listSize, Source source);

protected:
    void ReadRows() override;
    [[nodiscard]] size_t RowCount() const override { return m_rows.size(); }
    void Cell(size_t row, int column, wchar_t* buffer, int size) override;

private:
    Source m_source;
    std::vector<std::vector<std::wstring>> m_rows;
};

// The package repository's subkeys, each one's root folder read and its manifest's bytes read
// whole: one row a package, its full name and folder.
class PackagesFloor : public VirtualFloor {
public:
    struct Source {
        std::wstring repositoryPath;  // under HKEY_CURRENT_USER
        std::wstring rootValue;
        std::wstring manifestName;
    };
    PackagesFloor(const std::vector<int>& columnWidths, SIZE listSize, Source source);

protected:
    void ReadRows() override;
    [[nodiscard]] size_t RowCount() const override { return m_rows.size(); }
    void Cell(size_t row, int column, wchar_t* buffer, int size) override;

private:
    Source m_source;
    std::vector<std::array<std::wstring, 2>> m_rows;
};

// Cells already read, shown: the fill alone.
class CellsFloor : public VirtualFloor {
public:
    CellsFloor(const std::vector<int>& columnWidths, SIZE listSize, std::vector<std::vector<std::wstring>> rows);
    // Only the first `count` rows told and painted, as a search that keeps them would show them.
    void ShowFirst(size_t count);

protected:
    void ReadRows() override {}
    [[nodiscard]] size_t RowCount() const override { return std::min(m_shown, m_rows.size()); }
    void Cell(size_t row, int column, wchar_t* buffer, int size) override;

private:
    std::vector<std::vector<std::wstring>> m_rows;
    size_t m_shown = static_cast<size_t>(-1);
};

// The floor's list as large as the program's, so both paint as many rows.
[[nodiscard]] SIZE ClientSizeOf(HWND window);

} // namespace bench
