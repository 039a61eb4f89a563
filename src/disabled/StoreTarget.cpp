// Where a move finds the store.
#include "disabled/StoreTarget.h"

#include "disabled/DisabledStore.h"
#include "disabled/MoveText.h"

namespace disabled {

StoreTarget FindStoreTarget(MoveDirection direction)
{
    const std::optional<std::wstring> folder = GetDisabledStoreFolder();
    if (!folder) {
        return {std::nullopt, kNoStoreText};
    }
    StoreTarget target{*folder + kStoreFileName, {}};
    // For any other direction nothing is created or checked here, so a missing folder goes
    // unreported.
    if (direction == MoveDirection::Disable) {
        // On failure `path` stays set beside the error's sentence, so a filled `path` alone does
        // not mean the store can be used.
        if (const DWORD error = EnsureDisabledStoreFolder(*folder); error != 0) {
            target.trouble = StoreFolderTroubleText(*folder, error);
        }
    }
    return target;
}

} // namespace disabled
