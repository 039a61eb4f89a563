// The program's own files beside the store, which no output of the program may be written over:
// an export or a listing in their place would wipe every disabled entry or a writer's lock.
#pragma once

#include <optional>
#include <string>

namespace disabled {

// What `target` is to the program, as a phrase ("the store of disabled entries"), when it is
// the store, its lock, its temporary file or any other file of the store's folder; nothing when
// it is none of them. Compared as files: another spelling, case, slashes, a link or a short
// name of one of them is the same file, and a target that is not there yet is one of them when
// its folder is the store's folder.
[[nodiscard]] std::optional<std::wstring> OwnFileRole(const std::wstring& target);

// The sentence that refuses to write `target`, naming its role; empty when it may be written.
[[nodiscard]] std::wstring OwnFileRefusal(const std::wstring& target);

} // namespace disabled
