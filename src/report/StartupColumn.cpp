// Reading what the "Windows Startup" cells need, once per refresh.
#include "report/StartupColumn.h"

#include "disabled/DisabledStore.h"
#include "folders/StartupFolder.h"
#include "locations/StartupSwitch.h"
#include "win/ProgramFinder.h"

#include <memory>

namespace report {

namespace {

// Turns rows about to be shown into their cells, from the location's switches and the names held
// in the opposite place. Live and stored rows both go through Cells and differ in which side is
// passed as elsewhere and which mark goes with it. Folder files take a shorter path that compares
// no names. Programs are looked up inside Cells or later, through the callback from ProgramMarks.
locations::NameSet NamesOf(const locations::NameDataList& values)
{
    locations::NameSet names;
    for (const locations::NameData& value : values) {
        names.Add(value.name);
    }
    return names;
}

std::vector<locations::WindowsStartupCell> Cells(const locations::RegistryLocation& location,
                                                 const locations::NameDataList& rows,
                                                 const locations::NameDataList& elsewhere,
                                                 locations::NameElsewhere mark, Programs programs)
{
    std::vector<locations::WindowsStartupCell> cells = locations::RegistryStartupCells(
        rows, locations::ReadSwitches(locations::SwitchKeyOf(location)), NamesOf(elsewhere), mark);
    // With LeftToTheRows the cells go back without a lookup, and the list showing them needs
    // ProgramMarks to complete them.
    if (programs == Programs::LookedUpNow) {
        win::ProgramFinder finder;
        locations::LookUpPrograms(cells, rows, finder);
    }
    return cells;
}

} // namespace

locations::NameDataList ReadLocationValues(const locations::RegistryLocation& location)
{
    locations::NameDataList values;
    // A key that cannot be read shows no rows; the console's listing names it instead.
    (void)locations::ReadLocationValues(location, values);
    return values;
}

std::vector<locations::WindowsStartupCell> LiveStartupCells(const locations::RegistryLocation& location,
                                                            const locations::NameDataList& live, Programs programs)
{
    // Without a store path the stored list is empty, so no live name is compared with a disabled
    // one.
    const auto storePath = disabled::GetDisabledStorePath();
    const locations::NameDataList stored =
        storePath ? disabled::ReadDisabledSection(*storePath, locations::StoreSection(location))
                  : locations::NameDataList{};
    return Cells(location, live, stored, locations::NameElsewhere::AlsoDisabled, programs);
}

std::vector<locations::WindowsStartupCell> StoredStartupCells(const locations::RegistryLocation& location,
                                                              const locations::NameDataList& stored,
                                                              Programs programs)
{
    // The stored rows come from the caller, but the key's live names are read here on each call.
    return Cells(location, stored, ReadLocationValues(location), locations::NameElsewhere::WrittenBack, programs);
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
    // Capturing the shared_ptr by value keeps the finder alive after this function returns; copies
    // of the callback share it.
    return {locations::kColumnWindowsStartup,
            [finder](win::ListRow& row) { locations::CompleteProgramMark(row, *finder); }};
}

} // namespace report
