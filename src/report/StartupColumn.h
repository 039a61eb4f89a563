// The "Windows Startup" cells of the rows a view or a listing is about to show, read with the
// rows: the location's switches, the names in the other place (store or registry), the programs.
#pragma once

#include "locations/Catalogue.h"
#include "locations/RegistryReader.h"
#include "locations/WindowsStartupCell.h"
#include "win/VirtualList.h"

#include <vector>

namespace report {

// The live values of a registry location, in its own view.
[[nodiscard]] locations::NameDataList ReadLocationValues(const locations::RegistryLocation& location);

// Whether the cells' programs are looked up at once, or left to the rows of a list, which look
// them up as they are read (ProgramMarks).
enum class Programs { LookedUpNow, LeftToTheRows };

// Rows of the location's key; the mark for names also stored as disabled.
[[nodiscard]] std::vector<locations::WindowsStartupCell>
LiveStartupCells(const locations::RegistryLocation& location, const locations::NameDataList& live,
                 Programs programs = Programs::LookedUpNow);
// Rows of the location's store section; the mark for names back in the key.
[[nodiscard]] std::vector<locations::WindowsStartupCell>
StoredStartupCells(const locations::RegistryLocation& location, const locations::NameDataList& stored,
                   Programs programs = Programs::LookedUpNow);
// Completes the late rows of an entries list as they are read: the program of each looked up
// and marked when it is not found.
[[nodiscard]] win::LateCell ProgramMarks();
// Rows of a Startup folder.
[[nodiscard]] std::vector<locations::WindowsStartupCell> FolderFileStartupCells(const locations::FolderLocation& folder,
                                                                                const std::vector<std::wstring>& files);

} // namespace report
