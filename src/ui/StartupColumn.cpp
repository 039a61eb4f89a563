// Reading what the "Windows Startup" cells need, once per refresh.
#include "ui/StartupColumn.h"

#include "disabled/DisabledStore.h"
#include "folders/StartupFolder.h"
#include "locations/StartupSwitch.h"
#include "win/ProgramFinder.h"

#include <memory>

namespace {

// Gathers what the startup cells of a location's rows are made from and hands it to the code that
// makes them. Registry rows are set against the names on the opposite side: live values against
// the store of disabled ones, stored values against the live key. Folder files go by their
// switches alone. Program marks are not worked out along with the cells but by a callback that
// completes one row at a time.
locations::NameSet NamesOf(const locations::NameDataList& values)
{
    locations::NameSet names;
    for (const locations::NameData& value : values) {
        names.Add(value.name);
    }
    return names;
}

// Both directions meet here; they differ in which list is `rows` and which mark goes with the
// names found elsewhere. Only names are compared, not data, and the switches are read anew at each
// call.
std::vector<locations::WindowsStartupCell> Cells(const locations::RegistryLocation& location,
                                                 const locations::NameDataList& rows,
                                                 const locations::NameDataList& elsewhere,
                                                 locations::NameElsewhere mark)
{
    return locations::RegistryStartupCells(rows, locations::ReadSwitches(locations::SwitchKeyOf(location)),
                                           NamesOf(elsewhere), mark);
}

} // namespace

locations::NameDataList ReadLocationValues(const locations::RegistryLocation& location)
{
    locations::NameDataList values;
    if (location.view == locations::RegistryView::Bit32) {
        locations::ReadKeyValues32(location.hive, location.keyPath, values);
    } else {
        locations::ReadKeyValues64(location.hive, location.keyPath, values);
    }
    return values;
}

std::vector<locations::WindowsStartupCell> LiveStartupCells(const locations::RegistryLocation& location,
                                                            const locations::NameDataList& live)
{
    // Without a store path the stored list is empty, so no live value has a namesake there to be
    // marked as AlsoDisabled.
    const auto storePath = disabled::GetDisabledStorePath();
    const locations::NameDataList stored =
        storePath ? disabled::ReadDisabledSection(*storePath, locations::StoreSection(location))
                  : locations::NameDataList{};
    return Cells(location, live, stored, locations::NameElsewhere::AlsoDisabled);
}

std::vector<locations::WindowsStartupCell> StoredStartupCells(const locations::RegistryLocation& location,
                                                              const locations::NameDataList& stored)
{
    return Cells(location, stored, ReadLocationValues(location), locations::NameElsewhere::WrittenBack);
}

std::vector<locations::WindowsStartupCell> FolderFileStartupCells(const locations::FolderLocation& folder,
                                                                  const std::vector<std::wstring>& files)
{
    return folders::FolderStartupCells(files, locations::ReadSwitches(locations::SwitchKeyOf(folder)));
}

win::LateCell ProgramMarks()
{
    // One finder for the rows' life: each distinct program is looked up once however often
    // its rows are drawn.
    auto finder = std::make_shared<win::ProgramFinder>();
    // The callback shares ownership of the finder, which must outlive this function; copies of the
    // callback use the same finder.
    return {locations::kColumnWindowsStartup,
            [finder](win::ListRow& row) { locations::CompleteProgramMark(row, *finder); }};
}
