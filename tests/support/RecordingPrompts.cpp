// The recording stand-in for message boxes and file dialogs.
#include "support/RecordingPrompts.h"

namespace testing_support {

int RecordingPrompts::Message(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)
{
    messages.push_back({owner, text, caption, type});
    if (!answers.empty()) {
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    const UINT buttons = type & MB_TYPEMASK;
    return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : IDOK;
}

win::FileChoice RecordingPrompts::AskSavePath(HWND owner, const win::FileDialogOptions& options)
{
    fileDialogs.push_back(options);
    fileDialogOwners.push_back(owner);
    return fileDialogFailure != S_OK ? win::FileChoice{std::nullopt, fileDialogFailure}
                                     : win::FileChoice{savePath, S_OK, saveFilter};
}

win::FileChoice RecordingPrompts::AskOpenPath(HWND owner, const win::FileDialogOptions& options)
{
    fileDialogs.push_back(options);
    fileDialogOwners.push_back(owner);
    return fileDialogFailure != S_OK ? win::FileChoice{std::nullopt, fileDialogFailure} : win::FileChoice{openPath};
}

} // namespace testing_support
