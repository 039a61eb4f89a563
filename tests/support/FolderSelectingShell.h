// Stands in for the shell while it lives, recording each folder asked to be opened with a file
// selected, without opening a window.
#pragma once

#include "win/Shell.h"

#include <string>
#include <vector>

namespace testing_support {

class FolderSelectingShell : public win::Shell {
public:
    FolderSelectingShell() : m_scope(*this) {}
    HRESULT OpenFolderAndSelect(const std::wstring& path) override
    {
        selected.push_back(path);
        return S_OK;
    }
    std::vector<std::wstring> selected;

private:
    win::ScopedSeam<win::Shell> m_scope;
};

} // namespace testing_support
