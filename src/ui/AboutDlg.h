// The About dialog: name and version, our picture, and a link to the author's page.
#pragma once

#include "win/Controls.h"
#include "win/Dialog.h"
#include "win/Handles.h"

// The author's page: the link's visible text and the address the shell opens.
inline constexpr wchar_t kAuthorWebAddress[] = L"https://nolt.example/startup-manager";

// Where a picture file that replaces the embedded one is looked for, under the program's
// folder first and then under the working directory.
inline constexpr wchar_t kAboutPictureFile[] = L"res\\Nolt.bmp";

class CAboutUs : public win::DialogBase {
public:
    explicit CAboutUs(HWND owner);

    LRESULT OnNMClickLink(NMHDR& header);
    INT_PTR OnDestroy(UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnDpiChanged(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    BOOL OnInitDialog() override;
    bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    // The picture, scaled from 96 DPI to `dpi`.
    void ShowPicture(UINT dpi);
    void CreateLink();
    void ReleasePicture();

    win::Static m_pPicture;
    // The bitmap handed to the picture control: ours until the dialog ends, whatever the
    // control does with it.
    win::UniqueBitmap m_picture;
};
