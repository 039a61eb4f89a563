// The store of disabled registry entries.
#include "disabled/DisabledStore.h"

namespace disabled {

locations::NameDataList ReadDisabledSection(const std::wstring& /*section*/)
{
    return {};
}

} // namespace disabled
