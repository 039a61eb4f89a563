// Drives the real main dialog through its own messages, as a user would through the mouse:
// selects tree nodes, selects rows, sends commands, and reads what is shown.
#pragma once

#include "locations/Catalogue.h"
#include "ui/StartupDlg.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace testing_support {

using Row = std::vector<std::wstring>;

// Whether the dialog starts with what an earlier one remembered of its look (the key under
// HKEY_CURRENT_USER), or, as every test but those of the remembering, as on a first start.
enum class Memory { Forgotten, Kept };

class MainDialogDriver {
public:
    // `treePathAtStart` as the command line's /select gives it to the dialog.
    explicit MainDialogDriver(std::wstring treePathAtStart = {}, Memory memory = Memory::Forgotten);
    ~MainDialogDriver();
    MainDialogDriver(const MainDialogDriver&) = delete;
    MainDialogDriver& operator=(const MainDialogDriver&) = delete;

    CStartupDlg& Dialog() { return m_dialog; }
    [[nodiscard]] HWND Hwnd() const { return m_dialog.Hwnd(); }

    // A node by its tree path ("Startup Entries\\Enabled Entries\\...\\", the trailing backslash optional).
    [[nodiscard]] HTREEITEM FindNode(const std::wstring& path) const;
    // Selects the node through the tree, which notifies the dialog; fails the test if it is missing.
    void SelectNode(const std::wstring& path) const;
    void ClearTreeSelection() const;

    // Each row's cells as shown, but for the "Seen" column's: its moments change with every
    // look, and SeenCells reads them.
    [[nodiscard]] static std::vector<Row> Rows(const win::ListView& list);
    // Each row's "Seen" cell, in the list's order.
    [[nodiscard]] static std::vector<std::wstring> SeenCells(const win::ListView& list);
    [[nodiscard]] static std::vector<Row> SettledRows(const win::ListView& list, const ListedRows& rows);
    // The list's column headings in the order shown.
    [[nodiscard]] static std::vector<std::wstring> Headings(const win::ListView& list);
    // The cells of each row under the named columns ("<no column>" under one the list lacks),
    // the rows in the order shown.
    [[nodiscard]] static std::vector<Row> CellsUnder(const win::ListView& list, const std::vector<std::wstring>& columns);
    // The selected rows' cells as shown, in ascending order.
    [[nodiscard]] static std::vector<Row> SelectedRows(const win::ListView& list);
    // The rows once the publishers their reading asked for are in, as a user sees them settle.
    [[nodiscard]] std::vector<Row> EntryRows() const { return SettledRows(m_dialog.m_listEntries, m_dialog.m_entryRows); }
    [[nodiscard]] std::vector<Row> FileRows() const { return SettledRows(m_dialog.m_listFiles, m_dialog.m_fileRows); }
    static void SelectRows(const win::ListView& list, std::initializer_list<int> rows);
    static void SelectAllRows(const win::ListView& list);

    // WM_COMMAND as a menu item or button sends it.
    void Command(UINT id) const;
    [[nodiscard]] bool MenuItemEnabled(UINT id) const;
    [[nodiscard]] bool IsShown(int controlId) const;
    [[nodiscard]] bool IsEnabled(int controlId) const;

    // Closes the window as its Cancel button does.
    void Close() const;

    // Handles what is queued (posted messages, repaints) without blocking.
    static void PumpMessages();

private:
    // Before the dialog is made, which reads what it remembers.
    struct Forget {
        explicit Forget(Memory memory);
    };
    Forget m_forget;
    CStartupDlg m_dialog;
};

// Full tree paths, for readability in tests.
inline const std::wstring kEnabled = L"Startup Entries\\Enabled Entries\\";
inline const std::wstring kDisabled = L"Startup Entries\\Disabled Entries\\";
inline const std::wstring kEnabledRegistry = kEnabled + L"Registry\\";
inline const std::wstring kDisabledRegistry = kDisabled + L"Registry\\";
inline const std::wstring kStartupFolders = kEnabled + L"Startup Folders\\";

// The path of a registry location's leaf below "Registry\\" of either branch.
inline std::wstring LeafPath(const locations::RegistryLocation& location)
{
    return std::wstring(location.hiveLabel) + L"\\" + location.typeText + L"\\" + location.viewLabel + L"\\";
}

} // namespace testing_support
