#include "tessel.h"
#include "tessel_driver.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

class TesselTest : public ::testing::Test {
protected:
  // Also destroys documents left open, which is why the tests do not close theirs.
  void SetUp() override { tessel::reset(); }
  void TearDown() override { tessel::reset(); }
};

TEST_F(TesselTest, LinesAreLinkedThroughTheViewRecord) {
  EDIT_HANDLE *h = tessel::openDocument({"a", "bb", "ccc"});
  EDIT_LINE *first = h->view->anchor->first;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(tessel::lineText(first), "a");
  EXPECT_EQ(tessel::lineText(first->next->next), "ccc");
  EXPECT_EQ(first->next->next->next, nullptr);
  EXPECT_EQ(h->view->last, first->next->next);
  EXPECT_EQ(EditQueryLineNumber(h, first->next), 2);
  EXPECT_EQ(EditPreviousLine(h, first->next), first);
  EXPECT_EQ(EditPreviousLine(h, first), nullptr);
  // `first` is used again after the insert: adding a line must not move the existing ones, only
  // relink and renumber them.
  tessel::insertLine(h, 1, "new");
  EXPECT_EQ(tessel::lineText(first->next), "new");
  EXPECT_EQ(EditQueryLineNumber(h, h->view->last), 4);
}

TEST_F(TesselTest, ShowLinesAreMarkedAndNotNumbered) {
  EDIT_HANDLE *h = tessel::openDocument({"a", "b"});
  // The show line sits between "a" and "b" in the chain, yet "b" keeps number 2 and the count
  // stays 2.
  EDIT_LINE *show = tessel::insertShowLine(h, 1, "note");
  EXPECT_NE(EditIsShowLine(show), 0);
  EXPECT_EQ(EditIsShowLine(tessel::lineAt(h, 2)), 0);
  EXPECT_EQ(tessel::lineCount(h), 2);
  EXPECT_EQ(tessel::lineAt(h, 1)->next, show);
}

TEST_F(TesselTest, TextStylesClassAndChangedFlag) {
  EDIT_HANDLE *h = tessel::openDocument({"abc"});
  EDIT_LINE *l = tessel::lineAt(h, 1);
  uint16_t len = 0;
  const char *text = nullptr;
  ASSERT_EQ(EditQueryText(h, l, &len, &text), 0);
  EXPECT_EQ(std::string(text, len), "abc");
  ASSERT_EQ(EditSetStyle(h, l, 3, "KKS"), 0);
  char buf[8];
  // The size passed is 3, not the 8 the array has, to force the cut: two letters and a terminator.
  ASSERT_EQ(EditQueryStyle(h, l, &len, buf, 3), 0);
  EXPECT_EQ(std::string(buf), "KK") << "never past the caller's buffer";
  EXPECT_EQ(len, 2);
  // Starts at a value the call does not produce, so the check for 0 proves that something was
  // written.
  uint16_t changed = 9;
  EditQueryTextMods(h, l, &changed);
  EXPECT_EQ(changed, 0);
  tessel::editLine(h, 1, "x");
  EditQueryTextMods(h, l, &changed);
  EXPECT_EQ(changed, 1);
  // The line still held all of "KKS", since the short query cut only its copy; the one-character
  // text trims the styles to "K".
  EXPECT_EQ(tessel::lineStyles(l), "K");
  ASSERT_EQ(EditSetClass(h, l, 0x80000001u), 0);
  uint32_t word = 0;
  EditQueryClass(h, l, &word);
  EXPECT_EQ(word, 0x80000001u);
  EXPECT_EQ(tessel::dump(h), "    1|x|K|80000001\n");
}

TEST_F(TesselTest, LongTextReportsAtMost32767) {
  // 40000 lies above the cap but would fit a uint16_t, so this tells the 32767 limit from plain
  // 16-bit truncation.
  EDIT_HANDLE *h = tessel::openDocument({std::string(40000, 'a')});
  uint16_t len = 0;
  const char *text = nullptr;
  EditQueryText(h, tessel::lineAt(h, 1), &len, &text);
  EXPECT_EQ(len, 32767);
}

TEST_F(TesselTest, ParametersStartAtTheNinthByteAndAreScoped) {
  // Only the address of this variable matters, as half of the parameter's key; its value is not
  // read.
  int scope = 0;
  tessel::setParameter(&scope, "CLASSES", "CODE COMMENT");
  tessel::setParameter(nullptr, "TEXTLIMIT", "72");
  char buf[32];
  const char *v = EditQueryParameter(nullptr, &scope, "CLASSES", buf, sizeof buf);
  ASSERT_EQ(v, buf + 8);
  EXPECT_STREQ(v, "CODE COMMENT");
  EXPECT_EQ(EditQueryParameter(nullptr, nullptr, "CLASSES", buf, sizeof buf), nullptr);
  // Eight prefix bytes and the terminator leave 3 of the 12 bytes for the value.
  char small[12];
  v = EditQueryParameter(nullptr, &scope, "CLASSES", small, sizeof small);
  EXPECT_STREQ(v, "COD");
}

TEST_F(TesselTest, SearchPathFindsTheFirstFolderHoldingTheFile) {
  // The process id keeps test processes running at the same time out of each other's folders.
  auto base = std::filesystem::temp_directory_path() / ("tessel_sp_" + std::to_string(getpid()));
  std::filesystem::create_directories(base / "d1");
  std::filesystem::create_directories(base / "d2");
  std::ofstream(base / "d2" / "f.dat") << "x\n";
  // d1 exists but lacks the file, so the search has to go on to d2.
  tessel::setSearchPath({(base / "d1").string(), (base / "d2").string()});
  char buf[2500];
  ASSERT_EQ(EditSearchPath(nullptr, "f.dat", buf, sizeof buf, 1, 0), 0);
  EXPECT_EQ(std::string(buf), (base / "d2" / "f.dat").string());
  EXPECT_NE(EditSearchPath(nullptr, "g.dat", buf, sizeof buf, 1, 0), 0);
  EXPECT_NE(EditSearchPath(nullptr, "f.dat", buf, 4, 1, 0), 0) << "path longer than the buffer";
  std::filesystem::remove_all(base);
}

TEST_F(TesselTest, MessagesComeFromTheCatalogWithInserts) {
  auto path = std::filesystem::temp_directory_path() / ("tessel_msg_" + std::to_string(getpid()));
  // The entry for 7 comes first so that the lookup has to pass over a line that does not match.
  std::ofstream(path) << "7 first\n45 String longer than %1 at %2.\n";
  const char *ins[] = {"255", "12"};
  char buf[512];
  uint8_t out = 0;
  EXPECT_EQ(LoadMessage(45, path.c_str(), ins, 2, buf, &out) & 0xFFFF, 0u);
  EXPECT_STREQ(buf, "String longer than 255 at 12.");
  EXPECT_NE(LoadMessage(46, path.c_str(), ins, 2, buf, &out) & 0xFFFF, 0u);
  std::filesystem::remove(path);
  // The failed lookup is logged too, with its inserts, because recording comes before the search.
  EXPECT_EQ(tessel::callLog().back(), "LoadMessage(46, 255, 12)");
}

TEST_F(TesselTest, ShippedCatalogIsFoundBesideTheLibrary) {
  char buf[512];
  uint8_t out = 0;
  // SetUp has cleared the message file, so this call takes the path derived from the library's own
  // location.
  EXPECT_EQ(LoadMessage(20, TesselConfigPLIMSGFILE(), nullptr, 0, buf, &out) & 0xFFFF, 0u);
  EXPECT_NE(std::string(buf).find("qzkpprs.dat"), std::string::npos);
}

TEST_F(TesselTest, CallsAreLoggedCountedAndCanFail) {
  EDIT_HANDLE *h = tessel::openDocument({"a"});
  tessel::setMenuResult(7);
  EXPECT_EQ(EditCheckMenuItem(h, 11, 1), 7);
  EditInvokeCommand(h, 0, "pprs", "all");
  EditDisplayMessage(h, "%s %d", "x", 3);
  // The exact comparison also shows that driver calls such as openDocument and setMenuResult leave
  // no log lines.
  EXPECT_EQ(tessel::callLog(),
            (std::vector<std::string>{"EditCheckMenuItem(11, 1)", "EditInvokeCommand(0, pprs, all)",
                                      "EditDisplayMessage(x 3)"}));
  EXPECT_EQ(tessel::messages(), std::vector<std::string>{"x 3"});
  tessel::setFailing("EditSetStyle", true);
  EXPECT_NE(EditSetStyle(h, tessel::lineAt(h, 1), 1, "K"), 0);
  EXPECT_EQ(tessel::lineStyles(tessel::lineAt(h, 1)), "");
  // The failed call counts, while the styles above stayed empty.
  EXPECT_EQ(tessel::callCount("EditSetStyle"), 1);
}

TEST_F(TesselTest, LogTextCanBeSwitchedOffWhileCounting) {
  EDIT_HANDLE *h = tessel::openDocument({"a"});
  tessel::setLogText(false);
  EditSetFilters(h, 1);
  EXPECT_TRUE(tessel::callLog().empty());
  EXPECT_EQ(tessel::callCount("EditSetFilters"), 1);
  tessel::setLogText(true);
  EditSetFilters(h, 0);
  EXPECT_EQ(tessel::callLog(), std::vector<std::string>{"EditSetFilters(0)"});
}

TEST_F(TesselTest, ALogFilterKeepsOnlyTheOperationsItAcceptsAndCountsAll) {
  EDIT_HANDLE *h = tessel::openDocument({"a"});
  // The lambda captures nothing, which lets it convert to the plain function pointer the driver
  // takes.
  tessel::setLogFilter([](const std::string &operation) { return operation != "EditSetFilters"; });
  EditSetFilters(h, 1);
  tessel::logCall("Outside", "x");
  // logCall goes through the same filter as the editor's operations, and "Outside" is accepted.
  EXPECT_EQ(tessel::callLog(), std::vector<std::string>{"Outside(x)"});
  EXPECT_EQ(tessel::callCount("EditSetFilters"), 1);
  tessel::setLogFilter(nullptr);
  EditSetFilters(h, 0);
  EXPECT_EQ(tessel::callLog(), (std::vector<std::string>{"Outside(x)", "EditSetFilters(0)"}));
}

TEST_F(TesselTest, AutoIndentDialogChangesValuesInPlace) {
  // Arrays rather than literals, because AI_ENTRY::name is a pointer to non-const char.
  char doName[] = "DO";
  char endName[] = "END";
  AI_ENTRY entries[] = {{doName, 3, 0}, {endName, 0, 0}};
  tessel::setAutoIndentScript(0x00030001u, {{"DO", 5}});
  EXPECT_EQ(UtilAIAutoIndent(nullptr, "PLI", entries, 2), 0x00030001u);
  EXPECT_EQ(entries[0].indent, 5);
  // END is not in the script, so its indent keeps the value it started with.
  EXPECT_EQ(entries[1].indent, 0);
}

TEST_F(TesselTest, CursorAndSetText) {
  EDIT_HANDLE *h = tessel::openDocument({"a", "b"});
  EDIT_LINE *line = nullptr;
  uint16_t col = 0;
  EditSetCursor(h, tessel::lineAt(h, 2), 7);
  ASSERT_EQ(EditQueryCursor(h, &line, &col), 0);
  EXPECT_EQ(line, tessel::lineAt(h, 2));
  EXPECT_EQ(col, 7);
  EditSetText(h, line, 3, "xyz");
  EXPECT_EQ(tessel::lineText(line), "xyz");
}

} // namespace
