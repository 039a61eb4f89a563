// The main dialog: caption band, tree of locations, the two lists, menu and buttons.
#pragma once

#include "ui/ColumnWidths.h"
#include "ui/CommandContext.h"
#include "ui/ListedRows.h"
#include "ui/MainLayout.h"
#include "ui/RememberedLook.h"
#include "ui/ShownLocations.h"
#include "ui/WarningColour.h"
#include "ui/WriteBackLine.h"
#include "entries/Read.h"
#include "entries/ReadAhead.h"
#include "entries/WrittenBack.h"
#include "win/ChangeWatch.h"
#include "win/Controls.h"
#include "win/Dialog.h"
#include "win/Handles.h"
#include "win/VirtualList.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "entries/LastSeen.h"
#include "entries/Read.h"
#include "locations/Nodes.h"

// What the change watch posts to the dialog.
inline constexpr UINT kWatchedChangeMessage = WM_APP + 1;
// Posted to the dialog when a row drawn shows a change the line above the list had not counted.
inline constexpr UINT kLastLookGrew = WM_APP + 2;

class CStartupDlg : public win::DialogBase {
public:
    // `treePathAtStart`: the node to select and show once the dialog is up ("" selects nothing).
    explicit CStartupDlg(HWND owner = nullptr, std::wstring treePathAtStart = {});

    // Every location, being read ahead by the caller (StartReading) while the window is made;
    // the window's start waits for it instead of reading them itself.
    void ReadAhead(entries::ReadingAhead reading) { m_readAhead = std::move(reading); }

    // Controls, bound at initialisation; the tests read them as a user sees them.
    win::Static m_staticTitle;
    // The caption band's second line: what the shown list has to say above its rows (a key
    // Windows ignores by policy, a place that is only read), else the program's own line.
    win::Static m_staticSubtitle;
    win::TreeView m_treeLocations;
    win::VirtualListView m_listEntries;
    win::VirtualListView m_listFiles;
    win::Button m_btnRemove;
    win::Button m_btnAddNew;
    // Shown in the lists' place when the selected location could not be read.
    win::Static m_staticUnreadable;
    // The search above the lists, and "N of M entries" beside it.
    win::Edit m_editSearch;
    win::Static m_staticSearchCount;
    // What was added, changed and removed since the last look, and the link that lists the
    // removed entries (shown when there are any).
    win::Static m_staticSinceLastLook;
    win::Window m_linkShowRemoved;
    // Above the lists while a program has written a disabled entry back: what and when, and
    // the button that disables it again.
    win::Static m_staticWriteBack;
    win::Button m_btnDisableAgain;

    // The typed rows each list shows.
    ListedRows m_entryRows{report::EntryListColumns()};
    ListedRows m_fileRows{report::FolderListColumns()};

    // The selected rows of `list`, completed, in ascending order: what its commands act on.
    [[nodiscard]] entries::Rows SelectedRows(const win::VirtualListView& list);

    // View refresh: called on every tree selection change and after the commands that change data.
    void RefreshEnabledView();
    void RefreshDisabledView();
    // The view of the selected node, read again: F5 and the tree's selection change.
    void RefreshSelectedView();

    // View > Mark All As Seen: the present entries recorded as seen now; every mark goes.
    void MarkAllAsSeen();

    // The thread that watches the Run and RunOnce keys and the Startup folders while the window
    // is open; 0 before it starts and once none was started.
    [[nodiscard]] DWORD WatchThreadId() const noexcept { return m_watch ? m_watch->ThreadId() : 0; }

    // Ctrl+F: the search box focused, its text selected.
    void FocusSearch();
    [[nodiscard]] bool SearchHasText() const;
    // Empties the search box: every row is shown again.
    void ClearSearch();

protected:
    BOOL OnInitDialog() override;
    bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
    // Where the window stood when it last closed, else centred as every dialog of ours.
    void PlaceOnScreen() noexcept override;

private:
    static const std::vector<win::MessageEntry<CStartupDlg>>& MessageTable();

    // The list the commands act on: the entries list when it is shown, else the folder list
    // when it is shown, else none.
    [[nodiscard]] const win::VirtualListView* ShownList() const;
    // The rows behind a list of the dialog.
    [[nodiscard]] ListedRows& RowsOf(const win::VirtualListView& list);
    // The tree's selected node; null when nothing is selected.
    [[nodiscard]] const locations::Node* SelectedNode() const;

    // Message handlers.
    INT_PTR OnCtlColor(UINT message, WPARAM wParam, LPARAM lParam);
    // Puts the shield beside the restart item the first time a menu opens.
    INT_PTR OnInitMenuPopup(UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnSize(UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnGetMinMaxInfo(UINT message, WPARAM wParam, LPARAM lParam);
    // A move to a monitor of another DPI: wParam holds the new DPI, lParam the window's new place.
    INT_PTR OnDpiChanged(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnTvnSelchangedTree(NMHDR& header);
    LRESULT OnTreeKeyDown(NMHDR& header);
    // Every notification of either list: its data requests, header clicks, keys, double-click.
    LRESULT OnListNotify(NMHDR& header);
    INT_PTR OnContextMenu(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCancelButton();
    void OnEnterKey();
    void OnEscapeKey();
    INT_PTR OnClose(UINT message, WPARAM wParam, LPARAM lParam);
    void OnAddNewEntry();
    void OnEditEntry();
    void OnAllowAtWindowsStartup();
    LRESULT OnListCustomDraw(NMHDR& header);
    // The list's font in bold, for the marks of new and changed rows; made again when the
    // list's font changes (another DPI).
    HFONT SeenMarkFont(const win::ListView& list);
    // The tree's selection kept visible while another control has the focus.
    LRESULT OnTreeCustomDraw(NMHDR& header);
    INT_PTR OnSchemeChange(UINT message, WPARAM wParam, LPARAM lParam);
    // The timers' ticks: the first frame's (its first tick comes once the first frame is
    // drawn: what that frame does not need), else the watch's.
    INT_PTR OnTimer(UINT message, WPARAM wParam, LPARAM lParam);
    void OnRemoveEntry();
    void DisableSelectedEntries();
    void EnableSelectedEntries();
    void OnExecuteEntry();
    void OnExportToTextFile();
    void OnOpenEntryLocation();
    void OnTurnOffComputer();
    void OnAboutUs();

    // What the window does by itself when a watched key or folder changes (ui/WatchedView.cpp).
    void StartWatch();
    void StopWatch();
    // The watch's message: the changes taken, and the refresh put off until they stop coming.
    INT_PTR OnWatchedChange(UINT message, WPARAM wParam, LPARAM lParam);
    // The watch's timer: whether `timer` was it.
    bool OnWatchTimer(UINT_PTR timer);
    void ApplyWatchedChanges(std::uint64_t changes, const entries::AppearedValues& appeared);
    // The shown view read again, with the same rows selected and in view; nothing is redrawn
    // when the reading holds what is shown.
    void RefreshKeepingStand();
    void ShowWriteBackLine();
    void OnDisableAgain();
    // Starts the program again with administrator rights on the selected node and, once it
    // started, ends this dialog; a refused prompt leaves everything as it is.
    void OnRestartAsAdministrator();

    // The last look read from the user's record and held against every location; the lists
    // draw their "Seen" cells against it.
    void StartLastLook();
    // Holds the rows of every location, as last read, against the last look.
    void LookAgain();
    void ShowLastLookLine() const;
    // The list lets go of its rows before it reads `reread`; those of the locations it read
    // last and does not read again are kept for the record of the last look.
    void ReleaseRows(win::VirtualListView& list, const std::vector<const locations::Node*>& reread);
    // Every location's rows as last read, completed, with the publishers already known.
    [[nodiscard]] std::vector<const entries::Row*> CompletedPresentRows();
    // Replaces the template's placeholder with the SysLink, made with its text (see docs/WINE.md).
    void CreateShowRemovedLink();
    LRESULT OnShowRemovedLink(NMHDR& header);
    // A row drawn showed a change the line had not counted yet.
    INT_PTR OnLastLookGrew(UINT message, WPARAM wParam, LPARAM lParam);
    // Writes the record of the present entries; 0 or the system's error code.
    DWORD RecordLastLook();
    // The user closes the window: what it showed is recorded, then it ends.
    void Finish();
    // A log-off or shut-down ends the program without closing the window: the record is written.
    INT_PTR OnEndSession(UINT message, WPARAM wParam, LPARAM lParam);

    // Tells the user, in a box owned by this dialog with the program's caption.
    int Tell(const std::wstring& text, UINT type = MB_OK) const;

    // What a command needs of the dialog; `refresh` (none: the command changes nothing) reads
    // again the view its rows came from.
    [[nodiscard]] CommandContext CommandsContext(void (CStartupDlg::*refresh)() = nullptr);

    void BindControls();
    void SetUpSearch();
    // The search box's text changed: both lists keep the rows that hold it.
    void OnSearchChange();
    void OnSearchFocus();
    void ShowSearchCount() const;
    void CreateCaptionFonts();
    void CreateHeaderFonts();
    void InitListColumns(win::VirtualListView& list, DWORD extendedStyles);
    // The dialog's own font at the present DPI, for every control but the caption band.
    void GiveDialogFont();
    // Which menu items and buttons a node of this side offers; a node of both sides offers all.
    void SetCommandState(const locations::Node& node) const;
    // Shows the rows of every leaf at or below `node` in the list and columns that fit them.
    void ShowNode(const locations::Node& node);
    // Shows `list` (and hides the other) with the rows of the node's leaves, read afresh, or in
    // its place why they could not be read. Read again, the same node keeps the order the user
    // sorted it in; another one starts in the order read.
    void ShowRows(win::VirtualListView& list, const locations::Node& node);
    // The same with the node's rows read already.
    void ShowRows(win::VirtualListView& list, const locations::Node& node, entries::Reading reading);
    // Shows `list` and hides the other, keeping its rows.
    void ShowList(const win::VirtualListView& list);
    [[nodiscard]] win::VirtualListView* ListOf(HWND hwnd);
    void OnListKeyDown(win::VirtualListView& list, const NMLVKEYDOWN& key);
    void OnListDoubleClick(win::VirtualListView& list, int row);
    void OnColumnClick(win::VirtualListView& list, int column) const;
    // The commands that apply to the selected rows of `list`, in a menu at `screen`.
    void ShowRowMenu(const win::VirtualListView& list, POINT screen);
    void ShowRowMenuFromKeyboard(const win::VirtualListView& list);
    // The caption and the File menu's restart item as the process's rights have them.
    void ShowElevation();

    // What the window remembers from its last close (ui/RememberLook.cpp).
    // The node to show first: the one /select names, else the remembered one, else the default.
    [[nodiscard]] std::wstring NodePathAtStart() const;
    void ApplyRememberedColumns() const;
    // After the first node is shown: its list in the remembered order.
    void ApplyRememberedSorts();
    // Written as the window closes, however it closes.
    INT_PTR OnDestroy(UINT message, WPARAM wParam, LPARAM lParam);
    [[nodiscard]] RememberedLook LookNow() const;

    std::unique_ptr<win::ChangeWatch> m_watch;
    std::uint64_t m_pendingChanges = 0;
    entries::AppearedValues m_pendingAppeared;
    ULONGLONG m_firstPendingTick = 0;  // when the oldest change not yet shown came
    WriteBackLine m_writeBackLine;
    // How deep the dialog is in its own handlers: a message box or menu of a command runs a
    // loop of its own, and no refresh of the watch's comes in the middle of a command.
    int m_handlerDepth = 0;

    win::UniqueFont m_fontTitle;
    win::UniqueFont m_fontSubtitle;
    win::UniqueFont m_fontEntryHeader;
    win::UniqueFont m_fontFilesHeader;
    // The locations below the shown node that could not be read while others could: said beside
    // the count, so that one unreadable key does not hide every other location's rows.
    std::wstring m_unreadableBelow;
    // The caption band's own second line, from the template.
    std::wstring m_subtitle;
    // Says the notes of the shown node (entries::NotesOf) in the caption band's second line.
    void ShowNotes(const std::vector<std::wstring>& notes) const;
    // The node whose rows each list shows.
    const locations::Node* m_entriesNode = nullptr;
    const locations::Node* m_filesNode = nullptr;
    // COM for the shell dialogs and calls of the commands, started after the first frame
    // (nothing the window shows first needs it), or by a command that comes before.
    std::optional<win::ComScope> m_com;
    void StartCom();
    entries::ReadingAhead m_readAhead;
    win::UniqueBitmap m_bitmapShield;  // beside the restart item of the File menu
    bool m_shieldGreyed = false;       // drawn for the greyed item
    std::wstring m_treePathAtStart;

    // The DPI the dialog is drawn at; every size of ours is given at 96 DPI and scaled to it.
    UINT m_dpi = 96;
    MainLayout m_layout;
    // The font the dialog manager made for the template (it owns it), and ours for other DPIs.
    HFONT m_templateFont = nullptr;
    win::UniqueFont m_fontDialog;
    std::unique_ptr<entries::LastLook> m_lastLook;
    // Every location as the window last read it, and those it could not read.
    ShownLocations m_shown;
    // The answers known of publishers, shared by both lists and the last look's comparison.
    std::shared_ptr<entries::PublisherCache> m_publisherCache;
    win::UniqueFont m_fontSeenMark;
    HFONT m_fontSeenMarkFrom = nullptr;
    // The colours of rows whose program is missing: asked again as each paint begins and when
    // the system's colours change.
    TextColours m_paintWarningColours{};
    RememberedLook m_remembered;
    // The command and the path column take the width the window gains, once it is placed and
    // except while a DPI change rescales every column.
    StretchColumn m_entriesStretch{report::ColumnId::Command};
    StretchColumn m_filesStretch{report::ColumnId::FilePath};
    bool m_columnsFollowWindow = false;
    void FollowWindowWithColumns(bool follow);
    // After the list's columns were made anew at their table widths.
    void GiveGrowthToStretchColumn(const win::VirtualListView& list);
};
