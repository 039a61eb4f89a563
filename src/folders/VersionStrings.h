// The text fields of a file's version resource, as a row holds them (read by CFileVersionInfo).
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace folders {

// Always in this order: the getters, ReadVersionStrings and the folder list's columns share it.
enum VersionField : std::size_t {
    kCompanyName,
    kFileDescription,
    kFileVersion,
    kInternalName,
    kLegalCopyright,
    kOriginalFileName,
    kProductName,
    kProductVersion,
    kComments,
    kLegalTrademarks,
    kPrivateBuild,
    kSpecialBuild,
    kVersionFieldCount
};

using VersionStrings = std::array<std::wstring, kVersionFieldCount>;

} // namespace folders
