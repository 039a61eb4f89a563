// The catalogue, the tree of locations, and what every tree node is.
#include "locations/Catalogue.h"
#include "locations/LocationTree.h"
#include "locations/Nodes.h"
#include "locations/PackageRepository.h"
#include "win/Files.h"
#include "win/Text.h"
#include "support/MainDialogDriver.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <functional>

using namespace locations;
using testing_support::MainDialogDriver;

namespace {

// Every node of the tree in depth-first order, each as "depth:label".
std::vector<std::wstring> Outline(const win::TreeView& tree)
{
    // Siblings are handled by the loop and children by the recursive call, so a label is pushed
    // before everything below it and its next sibling comes after its whole subtree. The walk is a
    // std::function held by reference because it has to call itself. A null root ends the loop at
    // once and gives an empty outline.
    std::vector<std::wstring> outline;
    std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
        for (; item != nullptr; item = tree.NextSibling(item)) {
            outline.push_back(std::to_wstring(depth) + L":" + tree.ItemText(item));
            walk(tree.FirstChild(item), depth + 1);
        }
    };
    walk(tree.Root(), 0);
    return outline;
}

// The Registry subtree as Outline gives it, with Registry itself at the given depth. Two hives,
// two types under each and two views under each type make 1 + 2 * (1 + 2 * (1 + 2)) = 15 lines.
// For depth 2 they run from "2:Registry" to "5:64Bit".
std::vector<std::wstring> RegistryShape(int depth)
{
    const std::wstring d = std::to_wstring(depth);
    const std::wstring d1 = std::to_wstring(depth + 1);
    const std::wstring d2 = std::to_wstring(depth + 2);
    const std::wstring d3 = std::to_wstring(depth + 3);
    std::vector<std::wstring> shape{d + L":Registry"};
    for (const wchar_t* hive : {L"CurrentUser", L"LocalUser"}) {
        shape.push_back(d1 + L":" + hive);
        for (const wchar_t* type : {L"Run", L"RunOnce"}) {
            shape.push_back(d2 + L":" + type);
            shape.push_back(d3 + L":32Bit");
            shape.push_back(d3 + L":64Bit");
        }
    }
    return shape;
}

// "Other Places": the policy Run keys on both branches, the read-only places and the packaged
// apps' tasks on the enabled one.
std::vector<std::wstring> OtherPlacesShape(bool enabledBranch)
{
    // The depths are written out, not computed as in RegistryShape, so this shape fits only a
    // branch that stands at depth 1. These six lines are common to both branches; the enabled one
    // adds fourteen more, which makes 20.
    std::vector<std::wstring> shape{L"2:Other Places", L"3:Policy Run", L"4:CurrentUser",
                                    L"5:64Bit",        L"4:LocalUser",  L"5:64Bit"};
    if (enabledBranch) {
        shape.insert(shape.end(), {L"3:Winlogon", L"4:CurrentUser", L"5:64Bit", L"4:LocalUser", L"5:64Bit",
                                   L"3:Active Setup", L"4:LocalUser", L"5:32Bit", L"5:64Bit", L"3:RunOnceEx",
                                   L"4:LocalUser", L"5:32Bit", L"5:64Bit", L"3:Packaged Apps"});
    }
    return shape;
}

} // namespace

// The whole sequence is compared, so a node that is renamed, moved, doubled or hung at another
// depth fails the test. The lines add up to 1 for the root, 1 + 15 + 3 + 20 = 39 for the enabled
// branch and 1 + 15 + 3 + 6 = 25 for the disabled one, 65 in all.
TEST(LocationTree, HasThe65LabelsInOrderWithBothBranchesAlike)
{
    MainDialogDriver driver;
    const win::TreeView& tree = driver.Dialog().m_treeLocations;

    std::vector<std::wstring> expected{L"0:Startup Entries", L"1:Enabled Entries"};
    for (const auto& line : RegistryShape(2)) {
        expected.push_back(line);
    }
    expected.insert(expected.end(), {L"2:Startup Folders", L"3:All Users", L"3:Current User"});
    for (const auto& line : OtherPlacesShape(true)) {
        expected.push_back(line);
    }
    expected.push_back(L"1:Disabled Entries");
    for (const auto& line : RegistryShape(2)) {
        expected.push_back(line);
    }
    expected.insert(expected.end(), {L"2:Startup Folders", L"3:All Users", L"3:Current User"});
    for (const auto& line : OtherPlacesShape(false)) {
        expected.push_back(line);
    }
    EXPECT_EQ(Outline(tree), expected);
    EXPECT_EQ(tree.Count(), 65);
}

TEST(LocationTree, StartsWithTheRootExpandedNothingSelectedAndSalmonLines)
{
    MainDialogDriver driver;
    const win::TreeView& tree = driver.Dialog().m_treeLocations;
    EXPECT_TRUE(tree.IsExpanded(tree.Root()));
    EXPECT_FALSE(tree.IsExpanded(tree.FirstChild(tree.Root())));
    // The program selects nothing; a tree that selects its root on taking the focus is harmless.
    const HTREEITEM selected = tree.Selection();
    EXPECT_TRUE(selected == nullptr || selected == tree.Root());
    // The selection is cleared first because the tree may have selected its root by itself.
    // Without that step the next check could meet the root's node and not the null that
    // SelectedNode gives when nothing is selected.
    driver.ClearTreeSelection();
    EXPECT_EQ(SelectedNode(tree), nullptr);
    EXPECT_EQ(static_cast<COLORREF>(::SendMessageW(tree.Hwnd(), TVM_GETLINECOLOR, 0, 0)), RGB(240, 128, 128));
}

// What one node should be. The pointers own nothing, so a composed path must be kept alive
// elsewhere for as long as the case is used. Fields that do not apply to the kind stay null. A
// place leaf fills root, keyPath and type as well, and its type is then the expected group label.
struct NodeCase {
    const wchar_t* path;  // below "Startup Entries\"
    NodeKind kind;
    Side side;
    const wchar_t* root = nullptr;     // registry leaves
    const wchar_t* keyPath = nullptr;  // registry leaves
    const wchar_t* type = nullptr;     // registry leaves
    const wchar_t* folder = nullptr;   // folder leaves
};

// The nodes below "Other Places" of one branch; place leaves name their key as registry leaves do.
void AddOtherPlacesCases(const std::wstring& branch, Side side, std::vector<NodeCase>& cases,
                         std::vector<std::wstring>& storage)
{
    const std::wstring places = branch + L"Other Places\\";
    // The path goes into storage first because the case keeps just a pointer to its characters. A
    // short string holds its characters inside the wstring object, so that pointer would dangle if
    // the vector moved its elements; the caller must therefore reserve enough room before the
    // first call.
    const auto add = [&](const std::wstring& path, NodeKind kind, const wchar_t* root = nullptr,
                         const wchar_t* keyPath = nullptr, const wchar_t* type = nullptr) {
        storage.push_back(path);
        cases.push_back({storage.back().c_str(), kind, side, root, keyPath, type});
    };
    add(places, NodeKind::OtherPlaces);
    add(places + L"Policy Run\\", NodeKind::OtherPlaces);
    add(places + L"Policy Run\\CurrentUser\\", NodeKind::OtherPlaces);
    // Policy Run ends in registry leaves of type Run, not in place leaves, so the test later looks
    // for node->registry here. There is one view per hive, 64Bit, on both branches.
    add(places + L"Policy Run\\CurrentUser\\64Bit\\", NodeKind::RegistryLeaf, kRootCurrentUser, kPolicyRunKey64, L"Run");
    add(places + L"Policy Run\\LocalUser\\", NodeKind::OtherPlaces);
    add(places + L"Policy Run\\LocalUser\\64Bit\\", NodeKind::RegistryLeaf, kRootLocalMachine, kPolicyRunKey64, L"Run");
    if (side == Side::Disabled) {
        return;
    }
    // Rows of one group, and of one hive within it, must stand together: the loop below adds a
    // heading node when the value changes from one row to the next, so a scattered group would get
    // its heading twice.
    const struct {
        const wchar_t* group;
        const wchar_t* hive;
        const wchar_t* root;
        const wchar_t* view;
        const wchar_t* keyPath;
    } leaves[] = {
        {L"Winlogon", L"CurrentUser", kRootCurrentUser, L"64Bit", kWinlogonKey},
        {L"Winlogon", L"LocalUser", kRootLocalMachine, L"64Bit", kWinlogonKey},
        {L"Active Setup", L"LocalUser", kRootLocalMachine, L"32Bit", kActiveSetupKey32},
        {L"Active Setup", L"LocalUser", kRootLocalMachine, L"64Bit", kActiveSetupKey64},
        {L"RunOnceEx", L"LocalUser", kRootLocalMachine, L"32Bit", kRunOnceExKey32},
        {L"RunOnceEx", L"LocalUser", kRootLocalMachine, L"64Bit", kRunOnceExKey64},
    };
    std::wstring lastGroup;
    std::wstring lastHive;
    for (const auto& leaf : leaves) {
        const std::wstring group = places + leaf.group + L"\\";
        // Six rows give three group nodes, four hive nodes and six leaves. The row for Active
        // Setup's 64Bit view, for example, adds just its leaf, because its group and hive were
        // added by the row before it. With Packaged Apps that makes the fourteen nodes the enabled
        // branch has beyond Policy Run.
        if (group != lastGroup) {
            add(group, NodeKind::OtherPlaces);
            lastGroup = group;
            lastHive.clear();
        }
        // The hive is compared with its group's path in front, so LocalUser under Winlogon and
        // LocalUser under Active Setup count as two different nodes.
        const std::wstring hive = group + leaf.hive + L"\\";
        if (hive != lastHive) {
            add(hive, NodeKind::OtherPlaces);
            lastHive = hive;
        }
        add(hive + leaf.view + L"\\", NodeKind::PlaceLeaf, leaf.root, leaf.keyPath, leaf.group);
    }
    // The packaged apps' tasks are one leaf of the user's own, with no hive or view below it.
    add(places + L"Packaged Apps\\", NodeKind::PlaceLeaf, kRootCurrentUser, locations::kPackageRepositoryKey,
        L"Packaged Apps");
}


// The tree path of each node, and what the classification makes of it.
TEST(LocationTree, EveryNodeHasItsPathAndKind)
{
    const std::wstring cu = L"Registry\\CurrentUser\\";
    const std::wstring lu = L"Registry\\LocalUser\\";
    // Seven cases are written by hand: the root, whose path below "Startup Entries\" is empty, and
    // three folder nodes for each branch. The enabled ones lack their branch name here and get it
    // further down.
    std::vector<NodeCase> cases{
        {L"", NodeKind::Root, Side::None},
        {L"Startup Folders\\", NodeKind::StartupFolders, Side::Enabled},
        {L"Startup Folders\\All Users\\", NodeKind::FolderLeaf, Side::Enabled, nullptr, nullptr, nullptr, L"All Users"},
        {L"Startup Folders\\Current User\\", NodeKind::FolderLeaf, Side::Enabled, nullptr, nullptr, nullptr,
         L"Current User"},
        {L"Disabled Entries\\Startup Folders\\", NodeKind::StartupFolders, Side::Disabled},
        {L"Disabled Entries\\Startup Folders\\All Users\\", NodeKind::FolderLeaf, Side::Disabled, nullptr, nullptr,
         nullptr, L"All Users"},
        {L"Disabled Entries\\Startup Folders\\Current User\\", NodeKind::FolderLeaf, Side::Disabled, nullptr, nullptr,
         nullptr, L"Current User"},
    };
    std::vector<std::wstring> storage;  // keeps the composed paths alive
    // The room must be enough for all paths added below, since growing would move the strings the
    // cases point into. There are 16 for each branch, 26 from AddOtherPlacesCases and 3 for the
    // completed folder paths, 61 in all, which stays below 128.
    storage.reserve(128);
    for (const auto& [branch, side] : {std::pair{L"Enabled Entries\\", Side::Enabled},
                                       std::pair{L"Disabled Entries\\", Side::Disabled}}) {
        // The pair holds a plain pointer, and two pointers or a pointer and a literal cannot be
        // joined with +. As a wstring the branch can be put in front of the parts that follow.
        const std::wstring b = branch;
        storage.push_back(b);
        cases.push_back({storage.back().c_str(), NodeKind::Branch, side});
        storage.push_back(b + L"Registry\\");
        cases.push_back({storage.back().c_str(), NodeKind::RegistryIntermediate, side});
        // The label in the tree and the root it stands for differ: LocalUser is expected to lead
        // to kRootLocalMachine. Each hive adds seven cases, one for itself and three for each of
        // its two types.
        for (const auto& [hive, root] : {std::pair{cu, kRootCurrentUser}, std::pair{lu, kRootLocalMachine}}) {
            storage.push_back(b + hive);
            cases.push_back({storage.back().c_str(), NodeKind::RegistryIntermediate, side});
            for (const auto& [type, key32, key64] : {std::tuple{L"Run", kRunKey32, kRunKey64},
                                                    std::tuple{L"RunOnce", kRunOnceKey32, kRunOnceKey64}}) {
                storage.push_back(b + hive + type + L"\\");
                cases.push_back({storage.back().c_str(), NodeKind::RegistryIntermediate, side});
                // The two views share root and type and differ in the key path expected of them,
                // so a leaf whose views were swapped is caught by the key path check.
                storage.push_back(b + hive + type + L"\\32Bit\\");
                cases.push_back({storage.back().c_str(), NodeKind::RegistryLeaf, side, root, key32, type});
                storage.push_back(b + hive + type + L"\\64Bit\\");
                cases.push_back({storage.back().c_str(), NodeKind::RegistryLeaf, side, root, key64, type});
            }
        }
        AddOtherPlacesCases(b, side, cases, storage);
    }
    // The first Startup Folders sit under Enabled Entries.
    for (auto& c : cases) {
        // The test is on the start of the path, so the disabled folders, which begin with
        // "Disabled Entries", are left alone. "Startup Folders\All Users\" becomes "Enabled
        // Entries\Startup Folders\All Users\".
        if (std::wstring_view(c.path).starts_with(L"Startup Folders")) {
            storage.push_back(std::wstring(L"Enabled Entries\\") + c.path);
            c.path = storage.back().c_str();
        }
    }
    // The sum is 7 + 2 * 16 + 20 + 6. A wrong number means the table of cases is incomplete, so
    // the test stops before it opens a dialog.
    ASSERT_EQ(cases.size(), 65u);

    MainDialogDriver driver;
    const win::TreeView& tree = driver.Dialog().m_treeLocations;
    for (const NodeCase& c : cases) {
        const std::wstring path = std::wstring(L"Startup Entries\\") + c.path;
        SCOPED_TRACE(::testing::PrintToString(path));
        driver.SelectNode(path);
        const Node* node = SelectedNode(tree);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->path, path);
        // Pointers are compared, not contents: the selected tree item and the lookup by path must
        // lead to the same Node object. The next line goes the other way, from the path back to
        // the tree item.
        EXPECT_EQ(FindNode(path), node);
        EXPECT_EQ(FindTreeNode(tree, path), tree.Selection());
        EXPECT_EQ(node->kind, c.kind);
        EXPECT_EQ(node->side, c.side);
        EXPECT_EQ(node->IsLeaf(),
                  c.kind == NodeKind::RegistryLeaf || c.kind == NodeKind::FolderLeaf || c.kind == NodeKind::PlaceLeaf);
        // A leaf has exactly one of place, registry and folder set, the one for its kind, and an
        // inner node has none. Code that gets a node may therefore tell the kinds of leaf apart by
        // the pointer that is not null.
        if (c.kind == NodeKind::PlaceLeaf) {
            ASSERT_NE(node->place, nullptr);
            EXPECT_STREQ(node->place->rootText, c.root);
            EXPECT_STREQ(node->place->keyPath, c.keyPath);
            EXPECT_STREQ(node->place->groupLabel, c.type);
        } else {
            EXPECT_EQ(node->place, nullptr);
        }
        if (c.kind == NodeKind::RegistryLeaf) {
            ASSERT_NE(node->registry, nullptr);
            EXPECT_STREQ(node->registry->rootText, c.root);
            EXPECT_STREQ(node->registry->keyPath, c.keyPath);
            EXPECT_STREQ(node->registry->typeText, c.type);
            // The expected flag comes from the location's own view, so this checks the mapping
            // from view to flag, not which view the leaf has. The key path above ties the leaf to
            // its case.
            EXPECT_EQ(ViewFlag(*node->registry),
                      node->registry->view == RegistryView::Bit32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY);
            EXPECT_EQ(StoreSection(*node->registry), std::wstring(c.root) + L"\\" + c.keyPath);
            // Root, key and type are the same for the enabled and the disabled leaf, so the way
            // back from a location to its node needs the side too. Without it the two leaves could
            // not be told apart.
            EXPECT_EQ(&LeafOf(*node->registry, c.side), node);
        } else {
            EXPECT_EQ(node->registry, nullptr);
        }
        if (c.kind == NodeKind::FolderLeaf) {
            ASSERT_NE(node->folder, nullptr);
            EXPECT_STREQ(node->folder->label, c.folder);
            EXPECT_EQ(&LeafOf(*node->folder, c.side), node);
        } else {
            EXPECT_EQ(node->folder, nullptr);
        }
    }
    // The 65 cases were each found by path above, so an equal size shows that the table holds no
    // further node which the tree lacks.
    EXPECT_EQ(Nodes().size(), 65u);
}

// The Add/Edit dialog's three selectors name a location; labels in any case, nothing else.
TEST(Catalogue, FindsTheLocationItsSelectorsName)
{
    // The first two rows must be found, the second in another case than the labels. The others
    // each spoil one selector: an unknown view, a blank before the root, a root outside the
    // catalogue and an empty type.
    const struct {
        const wchar_t* root;
        const wchar_t* type;
        const wchar_t* view;
        const wchar_t* keyPath;  // null: no location
    } cases[] = {
        {L"HKEY_CURRENT_USER", L"Run", L"32Bit", kRunKey32},
        {L"hkey_local_machine", L"runonce", L"64bit", kRunOnceKey64},
        {L"HKEY_CURRENT_USER", L"Run", L"16Bit", nullptr},
        {L" HKEY_CURRENT_USER", L"Run", L"32Bit", nullptr},
        {L"HKEY_USERS", L"Run", L"32Bit", nullptr},
        {L"HKEY_CURRENT_USER", L"", L"32Bit", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.root) + L"|" + c.type + L"|" + c.view));
        const RegistryLocation* location = FindLocation(c.root, c.type, c.view);
        if (c.keyPath == nullptr) {
            EXPECT_EQ(location, nullptr);
            continue;
        }
        ASSERT_NE(location, nullptr);
        EXPECT_STREQ(location->keyPath, c.keyPath);
        // The root is compared without regard to case because the second row spells it in small
        // letters. Rows with a root other than the two expected ones have left the loop by now, so
        // "not current user" can mean local machine.
        EXPECT_EQ(location->hive, _wcsicmp(c.root, L"HKEY_CURRENT_USER") == 0 ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE);
    }
}

// The leaves of the table are the tree's own, and each folder leaf has its shell folder.
TEST(Nodes, TheLeavesAreTheTreesWithTheirLocations)
{
    MainDialogDriver driver;
    const win::TreeView& tree = driver.Dialog().m_treeLocations;
    // The enabled branch has 8 registry leaves, 2 folders and 9 other places; the disabled one has
    // 8, 2 and 2. That gives 19 + 12 = 31.
    ASSERT_EQ(Leaves().size(), 31u);
    for (const Node* leaf : Leaves()) {
        SCOPED_TRACE(::testing::PrintToString(leaf->path));
        ASSERT_TRUE(leaf->IsLeaf());
        driver.SelectNode(leaf->path);
        // The leaf must be the very object the tree item leads to, so a pointer from Leaves may be
        // compared with one from SelectedNode.
        EXPECT_EQ(SelectedNode(tree), leaf);
        EXPECT_EQ(tree.ItemText(tree.Selection()), leaf->label);
        if (leaf->folder != nullptr) {
            // The known folder is the one the shell's older lookup names for the same label.
            const int csidl = leaf->label == L"Current User" ? CSIDL_STARTUP : CSIDL_COMMON_STARTUP;
            wchar_t shell[MAX_PATH] = {};
            // FALSE asks for the path without creating the folder, so the test leaves the profile
            // as it was. A failed lookup stops the test here, before an empty buffer is compared
            // with FolderPath. An empty optional from FolderPath would differ from the shell's
            // path and fail too.
            ASSERT_TRUE(::SHGetSpecialFolderPathW(nullptr, shell, csidl, FALSE));
            EXPECT_EQ(FolderPath(*leaf->folder), std::optional<std::wstring>(shell));
        }
    }
}

TEST(Nodes, ANodeNamesTheLeavesBelowItWithOrWithoutItsLastBackslashAndInAnyCase)
{
    // A leaf counts as being under itself, which is why Packaged Apps and All Users give 1. The
    // groups add up: 8 under Registry, 2 folders and 9 other places make the 19 of the enabled
    // branch.
    const struct {
        const wchar_t* path;
        size_t leaves;
    } cases[] = {
        {L"Startup Entries", 31},
        {L"startup entries\\enabled entries\\", 19},
        {L"Startup Entries\\Enabled Entries\\Other Places", 9},
        {L"Startup Entries\\Enabled Entries\\Other Places\\Packaged Apps", 1},
        {L"Startup Entries\\Enabled Entries\\Other Places\\Policy Run\\LocalUser", 1},
        {L"Startup Entries\\Disabled Entries\\Other Places", 2},
        {L"Startup Entries\\Enabled Entries\\Other Places\\Active Setup", 2},
        {L"Startup Entries\\Enabled Entries\\Registry", 8},
        {L"Startup Entries\\Disabled Entries\\Registry\\LocalUser\\RunOnce", 2},
        {L"Startup Entries\\Enabled Entries\\Startup Folders\\All Users", 1},
        {L"Startup Entries\\Disabled Entries\\Startup Folders", 2},
        {L"Startup Entries\\Enabled", 0},  // part of a label is no node
        {L"Enabled Entries", 0},
        {L"", 0},
        {L"\\", 0},
    };
    for (const auto& c : cases) {
        const Node* node = FindNode(c.path);
        // A path that names no node counts as 0 leaves. The nodes named in the table all have at
        // least one, so 0 stands for "not found" here.
        EXPECT_EQ(node == nullptr ? 0 : LeavesUnder(*node).size(), c.leaves)
            << ::testing::PrintToString(std::wstring(c.path));
    }
}
