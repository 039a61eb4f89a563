// The user's default language, behind a seam: tests choose it, so that what depends on the
// language reads the same on every machine.
#pragma once

#include "win/Seam.h"

#include <windows.h>

namespace win {

class Language {
public:
    virtual ~Language() = default;
    // GetUserDefaultLangID.
    virtual LANGID UserDefault();

    static Language& Real();
};

inline LANGID UserDefaultLanguage() { return Seam<Language>::Get().UserDefault(); }

} // namespace win
