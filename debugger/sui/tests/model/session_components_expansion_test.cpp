// The components tree's lazy rows: what a module, a part and a file row
// get on their first expansion, the part change list, and expansions
// refused while a request is outstanding.
#include "capability_script.hpp"
#include "control/control_object.hpp"
#include "model_fixture.hpp"
#include "session/session_components_container.hpp"
#include "session/session_threads_container.hpp"
#include "view_process_setup.hpp"

#include <iframe.hpp>

#include <functional>
#include <string>
#include <vector>

namespace {

using Row = ComponentsContainerRow;

// Expands a SessionComponentsContainer level by level over scripted answers and compares the whole
// visible tree after each step. A test calls make first, then module or expandedModule, and then
// expands part and file rows, loading the script for each step just before it. make also records
// the options in tree_options_, because moduleScript must foresee which questions a tree with
// those options asks. TearDown fails a test that brought up a message box.
class ComponentsExpansion : public ModelTest {
protected:
  // Module 1 "M.DLL" with the parts PARTS (id, debug word, name); the
  // module row is made but not expanded.
  struct Part {
    uint16_t id;
    // 0 stands for a part without debug information, which gets a row only under option 0x02.
    uint32_t debug;
    std::string name;
  };
  // Leaves the tree with one unexpanded module row. The checks are EXPECT, not ASSERT, because an
  // ASSERT can only be used in a function that returns void. The result can be null, so callers
  // that depend on it check it.
  Row *module(SessionComponentsContainer &tree) {
    EXPECT_TRUE(tkfake::loadScript(capabilityWords() +
                                   "once dbs_mod_get_next_module 0 1 5\n"
                                   "once dbs_mod_get_next_module 0 0 0\n"
                                   "once dbs_mod_get_module_designation 0 \"M.DLL\"\n"
                                   "once dbs_mod_get_module_location 0 \"/nowhere-orx/M.DLL\"\n"));
    tree.fillModules();
    return tree.findModuleRow(1);
  }
  // What the module's expansion asks.
  std::string moduleScript(const std::vector<Part> &parts) const {
    // The answers about the part list come first, then those for the single parts in the order of
    // PARTS. For parts 5 and 6 the id line reads "answer dbs_mod_get_partids 0 5 6".
    std::string script = capabilityWords() + "answer dbs_mod_get_part_module 0 1\n" +
                         "answer dbs_mod_get_no_partids 0 " + std::to_string(parts.size()) +
                         "\nanswer dbs_mod_get_partids 0";
    for (const Part &p : parts)
      script += " " + std::to_string(p.id);
    script += "\n";
    // Without option 0x02 the tree asks for every part's debug word and names only those where it
    // is not 0; with the option it names every part without asking. For debug words 1 and 0 that
    // makes two debug answers and one name under 0x08, but no debug answer and two names under
    // 0x0A.
    for (const Part &p : parts) {
      if (!(tree_options_ & 0x02))
        script += "once dbs_part_query_debug 0 " + std::to_string(p.debug) + "\n";
      if (p.debug != 0 || (tree_options_ & 0x02))
        script += "once dbs_part_name_from_id 0 \"" + p.name + "\"\n";
    }
    return script;
  }
  Row *expandedModule(SessionComponentsContainer &tree, const std::vector<Part> &parts,
                      const std::string &more = "") {
    // The row must exist before the parts are scripted, since module loads and uses a script of
    // its own.
    Row *row = module(tree);
    EXPECT_TRUE(tkfake::loadScript(moduleScript(parts) + more));
    tree.expand(row);
    return row;
  }
  // A part's source files (none: one file) and its entries (id, name,
  // file index).
  struct Entry {
    uint32_t id;
    std::string name;
    // Counted from 0, like the file rows' index.
    uint32_t file;
  };
  static std::string partScript(const std::vector<std::string> &files) {
    // An empty FILES still reports one source file but scripts no file name, because a part with a
    // single file gets no file rows to name.
    std::string script = "answer dbs_view_is_verified 0 1\n"
                         "once dbs_view_query_src_file_indices 0 " +
                         std::to_string(files.empty() ? 1 : files.size()) + "\n";
    for (const std::string &f : files)
      script += "once dbs_view_get_filename 0 \"" + f + "\" \"" + f + "\"\n";
    return script;
  }
  static std::string entryScript(const std::vector<Entry> &entries, bool withFiles) {
    // WITHFILES must match the part: only entries of a part with several files are asked for their
    // source file. Each entry's answers stand in the order id, file, name, and entry id 0 ends the
    // walk.
    std::string script = "once dbs_entry_verify_part_get_entrys 0 1\n";
    for (const Entry &e : entries) {
      script += "once dbs_entry_get_next_part_entry 0 " + std::to_string(e.id) + "\n";
      if (withFiles)
        // The toolkit numbers the entry's source file from 1.
        script += "once dbs_entry_get_file_context 0 " + std::to_string(e.file + 1) + " 1\n";
      script += "once dbs_entry_get_name 0 \"" + e.name + "\"\n";
    }
    return script + "once dbs_entry_get_next_part_entry 0 0\n";
  }
  // Every row below the top, depth-first, indented by level; "+" before a
  // collapsed row that has children.
  static std::vector<std::string> rows(SessionComponentsContainer &tree) {
    std::vector<std::string> out;
    // A std::function, captured by reference, so that the lambda can call itself.
    std::function<void(IContainerObject *, int)> visit = [&](IContainerObject *parent, int depth) {
      for (IContainerObject *child : tree.childObjects(parent)) {
        // Both conditions are needed: a row without children gets no "+" even if it counts as
        // collapsed. The children of a collapsed row are not visited, so rows that are loaded but
        // hidden show up only as the "+", as in "  +main.c" for a part one level down.
        const bool folded = tree.isCollapsed(child) && !tree.childObjects(child).empty();
        out.push_back(std::string(depth * 2, ' ') + (folded ? "+" : "") + child->iconText());
        if (!tree.isCollapsed(child))
          visit(child, depth + 1);
      }
    };
    visit(nullptr, 0);
    return out;
  }
  SessionComponentsContainer &make(uint32_t options) {
    // Has to be set before any moduleScript call, which reads it to decide on debug words and
    // names. The returned reference holds until the next make or TearDown.
    tree_options_ = options;
    startViewProcess(*application_, *control_);
    tree_ = std::make_unique<SessionComponentsContainer>(&frame_, &frame_, "Components", options,
                                                         currentSessionServices());
    return *tree_;
  }
  void TearDown() override {
    EXPECT_TRUE(boxes().empty()) << "no message, no fatal report";
    // The tree was made after the base fixture had set up application_ and control_, so it goes
    // before the base fixture takes its own things down.
    tree_.reset();
    ModelTest::TearDown();
  }

  // Declared ahead of tree_ and therefore destroyed after it, so the frame outlasts the tree built
  // on it.
  IFrameWindow frame_{ISize(300, 200)};
  uint32_t tree_options_ = 0;
  std::unique_ptr<SessionComponentsContainer> tree_;
};

using Rows = std::vector<std::string>;

TEST_F(ComponentsExpansion, APartWithOneFileShowsItsEntriesUnderThePart) {
  SessionComponentsContainer &tree = make(0x08);
  Row *mod = module(tree);
  ASSERT_NE(mod, nullptr);
  EXPECT_EQ(rows(tree), (Rows{"+M.DLL"}));
  // Two debug words but only one name are scripted, since the part with debug word 0 is dropped
  // before it is named.
  ASSERT_TRUE(tkfake::loadScript(moduleScript({{5, 1, "main.c"}, {6, 0, "nodebug.c"}})));
  tree.expand(mod);
  EXPECT_EQ(rows(tree), (Rows{"M.DLL", "  +main.c"}))
      << "a part without debug information is left out";
  Row *part = tree.findPartRow(5);
  ASSERT_NE(part, nullptr);
  // With one source file, a single expansion reads both the file count and the entries, so both
  // scripts are loaded together. The toolkit reports zeta first, and the rows come out sorted with
  // Alpha ahead.
  ASSERT_TRUE(
      tkfake::loadScript(partScript({}) + entryScript({{11, "zeta", 0}, {12, "Alpha", 0}}, false)));
  tree.expand(part);
  EXPECT_EQ(rows(tree), (Rows{"M.DLL", "  main.c", "    Alpha", "    zeta"}));
  ASSERT_NE(tree.findEntryRow(12), nullptr);
  EXPECT_EQ(tree.findEntryRow(12)->iconText(), "Alpha");
}

TEST_F(ComponentsExpansion, TwoFilesGiveFileRowsAndExpandingEitherFillsBoth) {
  SessionComponentsContainer &tree = make(0x08);
  expandedModule(tree, {{5, 1, "main.c"}});
  Row *part = tree.findPartRow(5);
  ASSERT_NE(part, nullptr);
  // Expanding the part reads only the file names. The entries wait until one of the file rows is
  // expanded, and are scripted after this step.
  ASSERT_TRUE(tkfake::loadScript(partScript({"z.h", "b.c"})));
  tree.expand(part);
  // Index 0 first even though its name sorts last.
  EXPECT_EQ(rows(tree), (Rows{"M.DLL", "  main.c", "    +z.h", "    +b.c"}));
  // Entries f0 and g0 belong to file 0 and f1 to file 1. "lost" names file 7, scripted as 8, while
  // the part has only files 0 and 1.
  ASSERT_TRUE(tkfake::loadScript(
      entryScript({{11, "f0", 0}, {12, "f1", 1}, {13, "g0", 0}, {14, "lost", 7}}, true)));
  Row *second = tree.findFileRow(part, 1);
  ASSERT_NE(second, nullptr);
  // The second file goes first on purpose: the entries are scripted once, so the rows of file 0
  // can only come from this same read.
  tree.expand(second);
  Row *first = tree.findFileRow(part, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->childrenLoaded()) << "one expansion loads every file of the part";
  tree.expand(first);
  EXPECT_EQ(rows(tree),
            (Rows{"M.DLL", "  main.c", "    z.h", "      f0", "      g0", "    b.c", "      f1"}));
  EXPECT_EQ(tree.findEntryRow(14), nullptr) << "an entry of an unlisted file gets no row";
}

TEST_F(ComponentsExpansion, TheShowAllOptionListsPartsWithoutDebugInformation) {
  SessionComponentsContainer &tree = make(0x0A);
  expandedModule(tree, {{5, 1, "main.c"}, {6, 0, "nodebug.c"}});
  EXPECT_EQ(rows(tree), (Rows{"M.DLL", "  +main.c", "  +nodebug.c"}));
}

TEST_F(ComponentsExpansion, AnExpansionWhileARequestIsOutstandingBeepsAndStaysCollapsed) {
  SessionComponentsContainer &tree = make(0x08);
  Row *mod = module(tree);
  // Loaded before the refused expansion and not again afterwards. The later expansion still finds
  // every answer, which shows that the refused one asked the toolkit nothing.
  ASSERT_TRUE(tkfake::loadScript(moduleScript({{5, 1, "main.c"}})));
  control_->requestPending = 1;
  // The count runs on from whatever beeped before, so the checks compare with this starting value.
  const DWORD beeps = OrxMessageBeepCount();
  tree.expand(mod);
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  EXPECT_TRUE(tree.isCollapsed(mod));
  EXPECT_FALSE(mod->childrenLoaded());
  EXPECT_EQ(rows(tree), (Rows{"+M.DLL"}));
  control_->requestPending = 0;
  tree.expand(mod);
  EXPECT_TRUE(mod->childrenLoaded());
  EXPECT_EQ(rows(tree), (Rows{"M.DLL", "  +main.c"}));
  // Collapsed and expanded again, the row keeps its children.
  tree.collapse(mod);
  // No new script is loaded here, so the rows have to be the ones kept from the first expansion.
  tree.expand(mod);
  EXPECT_EQ(rows(tree), (Rows{"M.DLL", "  +main.c"}));
}

TEST_F(ComponentsExpansion, PartChangesReachOnlyExpandedModules) {
  SessionComponentsContainer &tree = make(0x08);
  Row *mod = module(tree);
  // Module 1 not yet expanded: an added part gets no row.
  ASSERT_TRUE(tkfake::loadScript("once dbs_part_get_next_changed 0 7 32 1\n"
                                 "once dbs_part_get_next_changed 0 0 0 0\n"
                                 "answer dbs_mod_get_part_module 0 1\n"));
  // The module's parts have not been read yet; its first expansion will read the full list, so a
  // single row now would only be part of it. Flag 32 means an added part here, whereas in the
  // module walk 0x20 means a removed module.
  tree.updateParts();
  EXPECT_EQ(tree.findPartRow(7), nullptr);
  ASSERT_TRUE(tkfake::loadScript(moduleScript({{5, 1, "main.c"}})));
  tree.expand(mod);
  // Expanded: an added part and a changed one get rows, a removed one goes,
  // a removed one without a row changes nothing, one without debug
  // information is skipped.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_mod_get_part_module 0 1\n"
                                 "once dbs_part_get_next_changed 0 7 32 1\n"
                                 "once dbs_part_get_next_changed 0 8 8 1\n"
                                 "once dbs_part_get_next_changed 0 5 16 1\n"
                                 "once dbs_part_get_next_changed 0 9 16 1\n"
                                 "once dbs_part_get_next_changed 0 10 32 0\n"
                                 "once dbs_part_get_next_changed 0 0 0 0\n"
                                 "once dbs_part_name_from_id 0 \"new.c\"\n"
                                 "once dbs_part_name_from_id 0 \"changed.c\"\n"));
  // The flags are 32 for added, 8 for changed and 16 for removed. Names are asked for parts 7 and
  // 8 only, in that order, so 7 becomes "new.c" and 8 "changed.c", and sorting then puts
  // "changed.c" first. Part 10 has debug word 0 and must not use up a name.
  tree.updateParts();
  EXPECT_EQ(rows(tree), (Rows{"M.DLL", "  +changed.c", "  +new.c"}));
  EXPECT_EQ(tree.findPartRow(10), nullptr);
}

TEST_F(ComponentsExpansion, DefaultActionsAndTheEntryMenu) {
  SessionComponentsContainer &tree = make(0x08);
  Row *mod = module(tree);
  ASSERT_TRUE(tkfake::loadScript(moduleScript({{5, 1, "main.c"}})));
  // The module row's action toggles its expansion.
  tree.setCursor(mod);
  // Works on the row under the cursor, which is why setCursor comes first. This first opening also
  // loads the parts scripted above.
  tree.openSelectedRow();
  EXPECT_FALSE(tree.isCollapsed(mod));
  EXPECT_TRUE(mod->childrenLoaded());
  tree.openSelectedRow();
  EXPECT_TRUE(tree.isCollapsed(mod));
  tree.expand(mod);
  ASSERT_TRUE(
      tkfake::loadScript(capabilityWords() + partScript({}) + entryScript({{11, "f", 0}}, false)));
  tree.expand(tree.findPartRow(5));
  Row *entry = tree.findEntryRow(11);
  ASSERT_NE(entry, nullptr);
  tree.setCursor(entry);
  EXPECT_EQ(tree.selectedEntryRow(), entry);
  // Without an argument, rowKind answers for the cursored row; with one, for the row given.
  EXPECT_EQ(tree.rowKind(), Row::entryKind);
  EXPECT_EQ(tree.rowKind(mod), Row::moduleKind);
  // An entry without a selected thread beeps and shows nothing; so does
  // any row's action while a request is outstanding.
  DWORD beeps = OrxMessageBeepCount();
  tree.openSelectedRow();
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  control_->requestPending = 1;
  tree.setCursor(mod);
  tree.openSelectedRow();
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 2);
  // The module was expanded before the request was outstanding, and the refused action must not
  // fold it.
  EXPECT_FALSE(tree.isCollapsed(mod));
  // True means that the command belongs to the tree, not that it was carried out: this one is
  // refused with a beep. False is for commands the tree does not know.
  EXPECT_TRUE(tree.runCommand(1811));
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 3);
  EXPECT_FALSE(tree.runCommand(1105)) << "not a command of the tree's menus";
  control_->requestPending = 0;
  // Without entry breakpoints and a thread, the entry menu keeps only 1812.
  EXPECT_EQ(tree.entryMenuRemovals(), (std::vector<unsigned long>{1814, 1813, 1811}));
}

TEST_F(ComponentsExpansion, EntryBreakpointsForTheSelectedThreadOrForAll) {
  SessionComponentsContainer &tree = make(0x08);
  // The threads tree with thread 5 of process 3, cursored.
  SessionThreadsContainer threads(&frame_, &frame_, "Threads", true, control_->services());
  // The change walk reports thread 5 with change 2, a new thread, and ends with thread 0. The
  // process id answer places it under process 3, so that row is made before updateThreads runs.
  ASSERT_TRUE(tkfake::loadScript(capabilityWords() +
                                 "answer dbs_get_process_id 0 3\n"
                                 "once dbs_process_activelist_info 0 0 0 \"P3\"\n"
                                 "once dbs_thrd_get_next_changed 0 5 2\n"
                                 "once dbs_thrd_get_next_changed 0 0 0\n"
                                 "once dbs_thrd_get_info 0 0 0 0 1\n"));
  threads.ensureProcessRow(3);
  threads.updateThreads();
  ASSERT_NE(threads.findThreadRow(5, 3), nullptr);
  threads.setCursor(threads.findThreadRow(5, 3));
  // The components tree takes the thread for its entry commands from the cursor of this container.
  tree.setThreadsContainer(&threads);
  Row *mod = module(tree);
  ASSERT_TRUE(tkfake::loadScript(moduleScript({{5, 1, "main.c"}})));
  tree.expand(mod);
  // Bit 29 of the breakpoint options is what offers entry breakpoints. Without it the menu would
  // lose items even though a thread is selected.
  ASSERT_TRUE(tkfake::loadScript(capabilityWords({{"cms_fct_breakpoint_options", 1u << 29}}) +
                                 partScript({}) + entryScript({{11, "f", 0}}, false)));
  tree.expand(tree.findPartRow(5));
  tree.setCursor(tree.findEntryRow(11));
  EXPECT_TRUE(tree.entryMenuRemovals().empty()) << "a thread and entry breakpoints: all items";
  const size_t before = callCount("dba_bkpt_set(");
  EXPECT_TRUE(tree.runCommand(1813));
  EXPECT_TRUE(tree.runCommand(1814));
  // Must be an assertion that ends the test: the code below indexes sets.size() - 2, which would
  // wrap around with fewer than two calls.
  ASSERT_EQ(callCount("dba_bkpt_set("), before + 2);
  std::vector<std::string> sets;
  for (const std::string &line : tkfake::calls())
    if (line.rfind("dba_bkpt_set(", 0) == 0)
      sets.push_back(line);
  // Command 1813 sets the breakpoint for the selected thread, 5, and 1814 sets it for all threads,
  // which the call expresses as thread 0.
  EXPECT_NE(sets[sets.size() - 2].find("thread=5"), std::string::npos) << sets[sets.size() - 2];
  EXPECT_NE(sets.back().find("thread=0"), std::string::npos) << sets.back();
  for (size_t i = sets.size() - 2; i < sets.size(); ++i)
    EXPECT_NE(sets[i].find("type=2, enabled=1, expression=null, address=11"), std::string::npos)
        << "an entry breakpoint on entry 11: " << sets[i];
}

} // namespace
