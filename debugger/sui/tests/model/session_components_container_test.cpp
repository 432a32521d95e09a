// The module rows of the session window's components tree.
#include "model_fixture.hpp"
#include "session/session_components_container.hpp"

#include <iframe.hpp>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Scripts the toolkit's answers, lets a SessionComponentsContainer read them, and compares the
// module rows it builds. moduleList writes the answers that fillModules and updateModules use up,
// so each test loads its script after making the tree and before calling either. topRows then
// reads back the text of the top-level rows in display order. The last two tests need no script:
// they hand rows made on the spot to ComponentsRowOrder and check its comparison and its sort keys
// against each other.
class ComponentsTree : public ModelTest {
protected:
  static std::vector<std::string> topRows(SessionComponentsContainer &tree) {
    std::vector<std::string> out;
    for (IContainerObject *row : tree.childObjects())
      out.push_back(row->iconText());
    return out;
  }
  // Passed to each tree as its first two arguments. As a fixture member it outlives the trees,
  // which are locals of the test bodies.
  IFrameWindow frame_{ISize(300, 200)};
};

// Modules (id, debug word, name) in toolkit order, each at LOCATIONS' entry
// or, past them, at a location where no file is.
std::string moduleList(const char *query, const std::vector<std::pair<uint32_t, uint32_t>> &mods,
                       const std::vector<std::string> &names, int flags = -1,
                       const std::vector<std::string> &locations = {}) {
  std::string script;
  // Without flags, module {1, 5} becomes "once dbs_mod_get_next_module 0 1 5". A flags value goes
  // between id and debug word, so 0x40 gives "0 1 64 5".
  for (const auto &[id, word] : mods)
    script += std::string("once ") + query + " 0 " + std::to_string(id) + " " +
              (flags >= 0 ? std::to_string(flags) + " " : "") + std::to_string(word) + "\n";
  // Id 0 ends the walk. The closing line has as many values as the others, hence the extra 0 when
  // flags are in use.
  script += std::string("once ") + query + " 0 0 0" + (flags >= 0 ? " 0" : "") + "\n";
  // Names belong to the modules the tree goes on to name, not to all of MODS: a module that is
  // skipped for its debug word of 0 must have no name here, or later modules would get the wrong
  // one.
  for (size_t i = 0; i < names.size(); ++i) {
    script += "once dbs_mod_get_module_designation 0 \"" + names[i] + "\"\n";
    script += "once dbs_mod_get_module_location 0 \"" +
              (i < locations.size() ? locations[i] : "/nowhere-orx/" + names[i]) + "\"\n";
  }
  return script;
}

TEST_F(ComponentsTree, ModulesWithoutDebugInformationNeedTheShowAllOption) {
  struct Case {
    uint32_t options;
    std::vector<std::string> names, expected;
  };
  // Module 1 has debug word 0 and module 2 has 5. Bit 0x02 lets module 1 in, and bit 0x08 sorts:
  // 0x0A turns C, B into B, C, while 0x02 alone keeps the toolkit's order. With 0x08 only module 2
  // is named, so one name is scripted.
  const Case cases[] = {
      {0x08, {"B.DLL"}, {"B.DLL"}},
      {0x0A, {"C.DLL", "B.DLL"}, {"B.DLL", "C.DLL"}},
      {0x02, {"C.DLL", "B.DLL"}, {"C.DLL", "B.DLL"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.options);
    SessionComponentsContainer tree(&frame_, &frame_, "Components", c.options,
                                    currentSessionServices());
    ASSERT_TRUE(
        tkfake::loadScript(moduleList("dbs_mod_get_next_module", {{1, 0}, {2, 5}}, c.names)));
    tree.fillModules();
    EXPECT_EQ(topRows(tree), c.expected);
    for (IContainerObject *row : tree.childObjects()) {
      // The single child that is not real lets the row be expanded before its parts have been
      // read.
      ASSERT_EQ(tree.childObjects(row).size(), 1u) << "a placeholder part row";
      EXPECT_FALSE(static_cast<ComponentsContainerRow *>(tree.childObjects(row)[0])->isReal());
    }
  }
}

TEST_F(ComponentsTree, ModuleChangesAddAndRemoveRows) {
  SessionComponentsContainer tree(&frame_, &frame_, "Components", 0x08, currentSessionServices());
  // Flag 0x40 reports a module as added. Module 3 has debug word 0 and the tree lacks option 0x02,
  // so it gets no row and no name is scripted for it.
  ASSERT_TRUE(tkfake::loadScript(
      moduleList("dbs_mod_get_next_changed", {{1, 5}, {2, 5}, {3, 0}}, {"b", "A"}, 0x40)));
  tree.updateModules();
  EXPECT_EQ(topRows(tree), (std::vector<std::string>{"A", "b"}));
  // Flag 0x20 reports a module as removed. The rows are found by id, so the script holds no names.
  ASSERT_TRUE(
      tkfake::loadScript(moduleList("dbs_mod_get_next_changed", {{1, 5}, {2, 5}}, {}, 0x20)));
  tree.updateModules();
  EXPECT_TRUE(topRows(tree).empty());
  EXPECT_TRUE(boxes().empty());
}

// A module is named as its file is on disk (the engine's designation is
// upper case): the file's name, less its extension when the designation has
// none; a designation that is not the file's name stands as it is.
TEST_F(ComponentsTree, ModulesAreNamedAsTheirFilesAreOnDisk) {
  const fs::path folder = fs::path(std::getenv("ORX_TEST_TMPDIR")) / "components_on_disk";
  // Files left by an earlier run would spoil the cases, above all GONE, which needs a folder
  // without that file.
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const char *file : {"Inventory", "libStock.so", "road.exe"})
    std::ofstream(folder / file) << "x";
  // The engine's form of a path in FOLDER: upper case, backslashes (doubled
  // in the script's text).
  const auto engineForm = [&](const std::string &file) {
    std::string path;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold in a path with bytes above 0x7F.
    for (const char c : (folder / file).string())
      path += c == '/' ? std::string("\\\\")
                       : std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return path;
  };
  struct Case {
    std::string designation, location, expected;
  };
  // The location arrives in upper case, so "libStock.so" is only found by a match that ignores
  // case. ROAD has no extension, so "road.exe" is shown as "road". INV is only the beginning of
  // the file's name and stays as it is.
  const Case cases[] = {
      {"INVENTORY", engineForm("Inventory"), "Inventory"},
      {"LIBSTOCK.SO", engineForm("libStock.so"), "libStock.so"},
      {"ROAD", engineForm("road.exe"), "road"},
      {"INV", engineForm("Inventory"), "INV"},
      {"GONE", engineForm("gone"), "GONE"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.designation);
    SessionComponentsContainer tree(&frame_, &frame_, "Components", 0x08,
                                    currentSessionServices());
    ASSERT_TRUE(tkfake::loadScript(
        moduleList("dbs_mod_get_next_module", {{1, 5}}, {c.designation}, -1, {c.location})));
    tree.fillModules();
    EXPECT_EQ(topRows(tree), std::vector<std::string>{c.expected});
  }
  EXPECT_TRUE(boxes().empty());
}

TEST_F(ComponentsTree, RowOrder) {
  using Row = ComponentsContainerRow;
  const ComponentsRowOrder order(true);
  auto row = [](Row::Kind kind, uint32_t id, const char *text) {
    Row made(kind, id, true);
    made.setIconText(text);
    return made;
  };
  struct Case {
    const char *what;
    Row first, second;
    int answer;
  };
  // An answer of -1 puts the first row ahead, 1 puts it behind. Id 0x10001 counts as 1 in its low
  // 16 bits, so it goes before id 2 although the full number is larger.
  Case cases[] = {
      {"names equal but for case: by id", row(Row::partKind, 7, "Main"),
       row(Row::partKind, 3, "MAIN"), 1},
      {"the lower id first", row(Row::partKind, 3, "main"), row(Row::partKind, 7, "MAIN"), -1},
      {"ids compare in their low 16 bits", row(Row::moduleKind, 0x10001, "m"),
       row(Row::moduleKind, 2, "M"), -1},
      {"file index 0 first", row(Row::fileKind, 0, "z.cbl"), row(Row::fileKind, 1, "a.cbl"), -1},
      {"file index 0 first (second)", row(Row::fileKind, 1, "a.cbl"),
       row(Row::fileKind, 0, "z.cbl"), 1},
      {"other files by name", row(Row::fileKind, 2, "B.cbl"), row(Row::fileKind, 1, "a.cbl"), 1},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(order.isEqual(&c.first, &c.second, nullptr), c.answer);
  }
}

TEST_F(ComponentsTree, TheSortKeysOrderEveryPairAsTheComparisonDoes) {
  using Row = ComponentsContainerRow;
  const ComponentsRowOrder order(true);
  std::vector<std::unique_ptr<Row>> rows;
  // Chosen for the places where a key could part from the comparison: ids 3 and 0x10003 tie in
  // their low 16 bits, "a.DLL" and "A.dll" tie altogether, one text is empty, and "_" lies between
  // the upper and lower case letters, so the direction of case folding matters. With three kinds
  // each, the 13 entries make 39 rows and 1521 ordered pairs.
  const std::pair<uint32_t, const char *> made[] = {
      {7, "Main"},  {3, "MAIN"},      {0x10003, "main"}, {2, "main_"}, {9, "MAIN2"},
      {4, "a.DLL"}, {4, "A.dll"},     {1, "Zeta"},       {5, "zeta"},  {6, ""},
      {8, "_x"},    {10, "\xC4pfel"}, {11, "\xE4pfel"}};
  for (const auto &[id, text] : made)
    for (const Row::Kind kind : {Row::moduleKind, Row::partKind, Row::entryKind}) {
      rows.push_back(std::make_unique<Row>(kind, id, true));
      rows.back()->setIconText(text);
    }
  for (const auto &a : rows)
    for (const auto &b : rows) {
      // A key may be used only after sortKey has answered true, so the assertions come before the
      // comparison. "MAIN" with id 3 and "main" with id 0x10003 get equal keys, which gives -1 in
      // both directions.
      IContainerControl::CompareFn::SortKey keyA, keyB;
      ASSERT_TRUE(order.sortKey(a.get(), keyA));
      ASSERT_TRUE(order.sortKey(b.get(), keyB));
      // Equal keys keep their order, as the comparison's -1 both ways does.
      const int byKeys = keyB < keyA ? 1 : -1;
      EXPECT_EQ(byKeys, order.isEqual(a.get(), b.get(), nullptr))
          << a->iconText() << "/" << a->id() << " " << b->iconText() << "/" << b->id();
    }
  // False tells the caller that there is no key to use and that isEqual must decide, with its rule
  // that file index 0 comes first.
  Row file(Row::fileKind, 1, "a.cbl");
  IContainerControl::CompareFn::SortKey key;
  EXPECT_FALSE(order.sortKey(&file, key)) << "files sort by the comparison";
}

} // namespace
