// The text a registry value is shown as, whatever its type.
#pragma once

#include <windows.h>

#include <span>
#include <string>

namespace locations {

// REG_SZ and REG_EXPAND_SZ as DataAsText gives them, so that what is shown is what an edit or a
// store line takes. Every other type is named with its data, never as characters of its
// bytes (a DWORD 1 would be the control character U+0001):
//   (REG_DWORD) 0x00000001 (1)        (REG_QWORD) 0x0000000000000001 (1)
//   (REG_BINARY) 01 02 0A             at most 64 bytes, then " …"
//   (REG_MULTI_SZ) first | second     (REG_NONE)        (type 0x00000005) 00 00 00 01
// Control characters inside the strings of a REG_MULTI_SZ show as the Unicode control pictures.
[[nodiscard]] std::wstring ValueAsText(DWORD type, std::span<const BYTE> bytes);

} // namespace locations
