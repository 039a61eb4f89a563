// The Add/Edit entry dialog: a value name, a command and the three lists that name its
// Run/RunOnce key; OK writes the value and tells the outcome.
#pragma once

#include "locations/Catalogue.h"
#include "win/Controls.h"
#include "win/Dialog.h"

#include <string>

// The caption that puts the dialog in edit mode; the template's caption means add mode.
inline constexpr wchar_t kEditEntryTitle[] = L"Edit Selected Entry";

class CAddNewStartupEntry : public win::DialogBase {
public:
    explicit CAddNewStartupEntry(HWND owner = nullptr);

    win::Edit m_editName;
    win::Edit m_editCommand;
    win::ComboBox m_comboRoot;
    win::ComboBox m_comboKey;
    win::ComboBox m_comboView;

    // Presets, read at initialisation: set them before DoModal. An empty root, key or view
    // selects its default; an empty title keeps the template's caption.
    std::wstring m_strName;
    std::wstring m_strCommand;
    std::wstring m_strRoot;
    std::wstring m_strKey;
    std::wstring m_strView;
    std::wstring m_strTitle;

    void OnBnClickedOk();
    void OnBnClickedBrowse();

protected:
    BOOL OnInitDialog() override;
    bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    void BindControls();
    void FillLists() const;
    void SelectPresets() const;
    [[nodiscard]] bool InEditMode() const;
    // Whether name and location are those the dialog was opened with in edit mode, so the
    // write replaces the entry being edited and no other.
    [[nodiscard]] bool IsEditedValue(const locations::RegistryLocation& location, const std::wstring& name) const;
    int Say(const std::wstring& text, UINT type = MB_OK) const;
};
