// Naming users by their accounts.
#include "entries/Users.h"

#include "win/Accounts.h"

namespace entries {

UserRef UserOfSid(const std::wstring& sid)
{
    std::wstring name = win::AccountNameOfSid(sid);
    return std::make_shared<const User>(User{name.empty() ? sid : std::move(name), sid});
}

UserRef ProcessUser()
{
    return UserOfSid(win::ProcessUserSid());
}

} // namespace entries
