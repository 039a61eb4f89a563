// The Add/Edit entry dialog: a value name, a command and the three lists that name its
// Run/RunOnce key; OK writes the value and tells the outcome.
#pragma once

#include "locations/Catalogue.h"

#include <windows.h>

#include <optional>
#include <string>

// The caption of the dialog in edit mode; in add mode it keeps the template's caption.
inline constexpr wchar_t kEditEntryTitle[] = L"Edit Selected Entry";

enum class AddEditMode {
    Add,   // a new value; OK asks before it replaces one of the same name
    Edit,  // the value at `location` and `name`: OK writes it back without asking; a new name or
           // location first asks whether to move the entry or keep both, and another value it
           // would replace only after asking
};

// What the dialog opens with.
struct AddEditFields {
    AddEditMode mode = AddEditMode::Add;
    // The location its lists show; nullptr: HKEY_CURRENT_USER, Run, 64Bit.
    const locations::RegistryLocation* location = nullptr;
    std::wstring name;
    std::wstring command;
};

// What the user chose, once OK wrote (or tried to write) the value and told the outcome.
struct AddEditChoice {
    const locations::RegistryLocation* location = nullptr;
    std::wstring name;
    std::wstring command;
    bool written = false;        // false: the registry refused it, and the user was told why
    bool restartChosen = false;  // the user chose the restart with administrator rights
};

// Opens the dialog modal over `owner` and returns when it ends; nothing when the user
// cancelled. The restart itself is the caller's.
[[nodiscard]] std::optional<AddEditChoice> ShowAddEditDialog(HWND owner, const AddEditFields& fields);
