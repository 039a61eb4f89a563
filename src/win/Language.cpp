// The platform's user language.
#include "win/Language.h"

namespace win {

LANGID Language::UserDefault()
{
    return ::GetUserDefaultLangID();
}

Language& Language::Real()
{
    static Language real;
    return real;
}

} // namespace win
