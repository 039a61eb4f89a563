// The Add/Edit entry dialog: message table, the lists and their presets, writing on OK, Browse.
#include "ui/AddEditDlg.h"

#include "locations/AddLocation.h"
#include "locations/Catalogue.h"
#include "locations/RegistryOutcomeText.h"
#include "locations/RegistryReader.h"
#include "locations/RegistryWriter.h"
#include "locations/ValueMove.h"
#include "res/resource.h"
#include "ui/AdminRestart.h"
#include "ui/CommandContext.h"
#include "ui/EditMoveText.h"
#include "win/Controls.h"
#include "win/Dialog.h"
#include "win/Prompts.h"
#include "win/Text.h"

#include <optional>
#include <utility>
#include <vector>

namespace {

class CAddNewStartupEntry : public win::DialogBase {
public:
    CAddNewStartupEntry(HWND owner, AddEditFields fields);

    // What OK chose; nothing until OK wrote, or tried to write, the value.
    [[nodiscard]] const std::optional<AddEditChoice>& Choice() const noexcept { return m_choice; }

    void OnBnClickedOk();
    void OnBnClickedBrowse();

protected:
    BOOL OnInitDialog() override;
    bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    void BindControls();
    void FillLists() const;
    void SelectPresets() const;
    [[nodiscard]] bool InEditMode() const noexcept { return m_fields.mode == AddEditMode::Edit; }
    // Whether name and location are those the dialog was opened with in edit mode, so the
    // write replaces the entry being edited and no other.
    [[nodiscard]] bool IsEditedValue(const locations::RegistryLocation& location, const std::wstring& name) const;
    int Say(const std::wstring& text, UINT type = MB_OK) const;
    // The edited entry moved to `name` at `location`, told, and the dialog ended.
    void Move(const locations::RegistryLocation& location, const std::wstring& name, const std::wstring& command,
              DWORD type);

    win::Edit m_editName;
    win::Edit m_editCommand;
    win::ComboBox m_comboRoot;
    win::ComboBox m_comboKey;
    win::ComboBox m_comboView;
    const AddEditFields m_fields;
    std::optional<AddEditChoice> m_choice;
};

using Entry = win::MessageEntry<CAddNewStartupEntry>;

const std::vector<Entry>& MessageTable()
{
    static const std::vector<Entry> table{
        win::OnCommand(IDOK, &CAddNewStartupEntry::OnBnClickedOk, BN_CLICKED),
        win::OnCommand(IDC_BTN_BROWSE, &CAddNewStartupEntry::OnBnClickedBrowse, BN_CLICKED),
    };
    return table;
}

// Each item goes in at its position, which the template's sorting does not undo: items put at
// position 0 one after another read in the reverse order (RunOnce above Run, 64Bit above 32Bit).
struct ListItem {
    int position;
    const wchar_t* text;
};

constexpr ListItem kRootItems[] = {{0, locations::kRootCurrentUser}, {1, locations::kRootLocalMachine}};
constexpr ListItem kKeyItems[] = {{0, L"Run"}, {0, L"RunOnce"}};
constexpr ListItem kViewItems[] = {{0, L"32Bit"}, {0, L"64Bit"}};

template <size_t N>
void Fill(const win::ComboBox& list, const ListItem (&items)[N])
{
    for (const ListItem& item : items) {
        list.InsertString(item.position, item.text);
    }
}

// The search starts after the first item and wraps, taking the first item that begins with
// the text (any case): so "Run" selects Run and not RunOnce.
void SelectPreset(const win::ComboBox& list, const wchar_t* label)
{
    list.SelectString(0, label);
}

// The text of a drop-down list: its selected item, or nothing.
std::wstring SelectedText(const win::ComboBox& list)
{
    const int selected = list.CurSel();
    return selected < 0 ? std::wstring() : list.ItemText(selected);
}

// A command the system expands stays one it expands: the value it replaces was REG_EXPAND_SZ,
// or the command names an environment variable.
DWORD WriteType(const std::optional<locations::NameData>& replaced, const std::wstring& command)
{
    if ((replaced && replaced->type == REG_EXPAND_SZ) || locations::HoldsEnvironmentReference(command)) {
        return REG_EXPAND_SZ;
    }
    return REG_SZ;
}

std::wstring OutcomeText(bool editMode, bool written, const std::wstring& name)
{
    if (written) {
        return win::Quoted(name) + (editMode ? L", startup entry is updated successfully."
                                        : L", startup entry is added successfully.");
    }
    return editMode ? win::Quoted(name) + L", startup entry is not updated."
                    : L"Something went wrong, " + win::Quoted(name) + L", startup entry is not added.";
}

win::FileDialogOptions ProgramFileOptions()
{
    win::FileDialogOptions options;
    options.defaultExtension = L"exe";
    options.proposedName = L"*.exe";
    options.mustExist = true;
    options.filters = {
        {L"Executable Files (*.exe)", L"*.exe"},
        {L"Batch & Com Files (*.bat;*.com)", L"*.bat;*.com"},
        {L"Script Files (*.vbs; *.js; *.wsf)", L"*.vbs; *.js; *.wsf"},
        {L"All Files (*.*)", L"*.*"},
    };
    return options;
}

CAddNewStartupEntry::CAddNewStartupEntry(HWND owner, AddEditFields fields)
    : win::DialogBase(IDD_ADD_NEW_ENTRY, owner), m_fields(std::move(fields))
{
}

bool CAddNewStartupEntry::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result)
{
    return win::DispatchTable(*this, MessageTable(), Hwnd(), message, wParam, lParam, result);
}

BOOL CAddNewStartupEntry::OnInitDialog()
{
    BindControls();
    FillLists();
    if (InEditMode()) {
        win::Window(Hwnd()).SetText(kEditEntryTitle);
    }
    m_editName.SetText(m_fields.name);
    m_editCommand.SetText(m_fields.command);
    SelectPresets();
    // A new entry starts with its name, an edit with the command it most often changes; Enter
    // on an untouched Add then writes nothing.
    ::SetFocus(InEditMode() ? m_editCommand.Hwnd() : m_editName.Hwnd());
    return FALSE;
}

void CAddNewStartupEntry::BindControls()
{
    m_editName.Attach(Item(IDC_EDIT_NAME));
    m_editCommand.Attach(Item(IDC_EDIT_COMMAND));
    m_comboRoot.Attach(Item(IDC_COMBO_ROOT));
    m_comboKey.Attach(Item(IDC_COMBO_KEY));
    m_comboView.Attach(Item(IDC_COMBO_VIEW));
}

void CAddNewStartupEntry::FillLists() const
{
    Fill(m_comboRoot, kRootItems);
    Fill(m_comboKey, kKeyItems);
    Fill(m_comboView, kViewItems);
}

void CAddNewStartupEntry::SelectPresets() const
{
    const locations::RegistryLocation& preset =
        m_fields.location != nullptr ? *m_fields.location : locations::AddLocationFor(nullptr);
    SelectPreset(m_comboRoot, preset.rootText);
    SelectPreset(m_comboKey, preset.typeText);
    SelectPreset(m_comboView, preset.viewLabel);
}

bool CAddNewStartupEntry::IsEditedValue(const locations::RegistryLocation& location, const std::wstring& name) const
{
    // Value names are compared as the registry does, without regard to case.
    return InEditMode() && &location == m_fields.location && win::EqualsNoCase(name, m_fields.name);
}

int CAddNewStartupEntry::Say(const std::wstring& text, UINT type) const
{
    return win::UserPrompts().Message(Hwnd(), text, kMessageCaption, type);
}

void CAddNewStartupEntry::OnBnClickedOk()
{
    const locations::RegistryLocation* location =
        locations::FindLocation(SelectedText(m_comboRoot), SelectedText(m_comboKey), SelectedText(m_comboView));
    // The name and command are taken as typed, blanks and all.
    const std::wstring name = m_editName.Text();
    const std::wstring command = m_editCommand.Text();
    // A blank name would be the key's default value; one that exists already may still be edited.
    if (win::Trim(name).empty() && !(location != nullptr && IsEditedValue(*location, name))) {
        Say(L"Please enter the name of the entry: it cannot be empty or blank.");
        m_editName.Focus();
        return;
    }
    if (win::Trim(command).empty()) {
        // The logon would start nothing: such a value is a mistake, not an entry.
        Say(L"Please enter the command of the entry: it cannot be empty.");
        m_editCommand.Focus();
        return;
    }
    if (location == nullptr) {
        // Only a location of the catalogue is ever written to, never a hive's root key.
        Say(L"Please choose the key (Run or RunOnce) and the view (32Bit or 64Bit) of the entry's location.");
        return;
    }
    // An Edit to another name or location is a move unless the user keeps both.
    bool move = false;
    if (InEditMode() && m_fields.location != nullptr && !IsEditedValue(*location, name)) {
        const int answer = Say(MoveQuestion(*m_fields.location, m_fields.name, *location, name),
                               MB_YESNOCANCEL | MB_DEFBUTTON1);
        if (answer == IDCANCEL) {
            return; // back to the dialog, nothing written
        }
        move = answer == IDYES;
    }
    std::optional<locations::NameData> existing;
    if (const locations::ValueRead read = locations::ReadRegistryValue(*location, name); read.Ok()) {
        existing = read.value;
    }
    if (existing && !IsEditedValue(*location, name)) {
        const std::wstring question = L"A startup entry named " + win::Quoted(name) +
                                      L" already exists in this location. Do you want to replace it?";
        // Enter must not replace what is there: No is the default.
        if (Say(question, MB_YESNO | MB_DEFBUTTON2) != IDYES) {
            return; // back to the dialog, with what was typed
        }
    }
    if (move) {
        Move(*location, name, command, WriteType(existing, command));
        return;
    }
    const bool editMode = InEditMode();
    const locations::RegistryResult result =
        locations::WriteRegistryValue(*location, name, command, WriteType(existing, command));
    std::wstring text = OutcomeText(editMode, result.Ok(), name);
    if (!result.Ok()) {
        text += L"\n\n" + locations::RegistryOutcomeSentence(result, locations::StoreSection(*location));
    }
    const bool restart = TellOfferingRestart(win::UserPrompts(), Hwnd(), text,
                                             result.outcome == locations::RegistryOutcome::AccessDenied);
    m_choice = AddEditChoice{location, name, command, result.Ok(), restart};
    End(IDOK);
}

void CAddNewStartupEntry::Move(const locations::RegistryLocation& location, const std::wstring& name,
                               const std::wstring& command, DWORD type)
{
    const locations::RegistryRow edited{m_fields.location, m_fields.name, m_fields.command};
    const locations::ValueMove moved = locations::MoveRegistryValue(edited, location, name, command, type);
    const bool denied = moved.written.outcome == locations::RegistryOutcome::AccessDenied ||
                        moved.oldDeleted.outcome == locations::RegistryOutcome::AccessDenied;
    const bool restart = TellOfferingRestart(win::UserPrompts(), Hwnd(),
                                             MoveOutcomeText(moved, location, m_fields.name, name), denied);
    m_choice = AddEditChoice{&location, name, command, moved.written.Ok(), restart};
    End(IDOK);
}

void CAddNewStartupEntry::OnBnClickedBrowse()
{
    const win::FileChoice choice = win::UserPrompts().AskOpenPath(Hwnd(), ProgramFileOptions());
    if (choice.failure != S_OK) {
        Say(L"The Open dialog could not be shown: " + win::SystemErrorTextOf(choice.failure));
        return;
    }
    if (!choice.path) {
        return;
    }
    const std::optional<std::wstring>& path = choice.path;
    // Unquoted, a path with blanks is run ambiguously: C:\Program.exe would be tried before
    // C:\Program Files\...
    m_editCommand.SetText(path->find(L' ') == std::wstring::npos ? *path : win::Quoted(*path));
}

} // namespace

std::optional<AddEditChoice> ShowAddEditDialog(HWND owner, const AddEditFields& fields)
{
    CAddNewStartupEntry dialog(owner, fields);
    dialog.DoModal();
    return dialog.Choice();
}
