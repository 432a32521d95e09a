// The project window's column list and its stored text, and the filter of
// the file container.
#include "project_files.h"
#include "trace_capture.h"

#include <iph_column_list.hpp>
#include <iph_file.hpp>
#include <iph_project_window.hpp>
#include <iph_solution.hpp>

#include <icnrcol.hpp>
#include <idll.hpp>
#include <iexcept.hpp>
#include <iphplat.hpp>

#include <gtest/gtest.h>

namespace {

// Positions in the list run from 1 to numberOfElements() inclusive. The keys come out in display
// order, so comparing the result checks membership and order at once.
std::vector<int> keysOf(const IPHColList &list) {
  std::vector<int> keys;
  for (unsigned long i = 1; i <= list.numberOfElements(); ++i)
    keys.push_back(list.elementAtPosition(i).GetKey());
  return keys;
}

// The empty text is a case of its own: it stands for the defaults, whereas a text of blanks alone
// gives a list without columns.
TEST(ColumnList, AnEmptyTextGivesTheThirteenDefaultColumns) {
  IPHColList list("", 6);
  EXPECT_EQ(keysOf(list), (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  for (unsigned long i = 1; i <= list.numberOfElements(); ++i)
    EXPECT_TRUE(list.elementAtPosition(i).isVisible()) << i;
  // The answer is a position, not a key: the defaults skip key 5, so sort key 6 stands fifth.
  EXPECT_EQ(list.getSortColumn(), 5u);
  const IString order = list.ColumnOrder();
  // The text is padded with blanks to 5 characters per column: 13 * 5 = 65. Eight one-digit keys
  // take 4 characters each and five two-digit keys take 5, which makes 57, so 8 blanks are added
  // after the last separator.
  EXPECT_EQ(order.length(), 65u);
  EXPECT_EQ(order.str(), std::string(IPHColList::defaultOrder) + std::string(9, ' '));
  EXPECT_EQ(IPHColList(order, 0).ColumnOrder(), order); // read back unchanged
}

// Without a match getSortColumn() answers 0, which is no position, while sortPosition() still
// answers 1. The two cannot stand in for each other.
TEST(ColumnList, NoSortKeyMatchingGivesNoSortColumn) {
  IPHColList list("", 5); // key 5 is not among the defaults
  EXPECT_EQ(list.getSortColumn(), 0u);
  EXPECT_EQ(list.sortPosition(), 1u);
}

// Runs of blanks count as one separator, and a last key without its visibility word, such as the 5
// in the first row, becomes a hidden column. An unknown key like 99 is kept and written back.
TEST(ColumnList, WordsAreKeyAndVisibilityPairs) {
  struct Row {
    const char *text;
    std::vector<int> keys;
    std::vector<bool> visible;
    const char *stored;
  };
  const Row rows[] = {
      {"2 1 13 0 5", {2, 13, 5}, {true, false, false}, "2 1 13 0 5 0   "},
      {"  14 1   1 0 ", {14, 1}, {true, false}, "14 1 1 0  "},
      {"99 1", {99}, {true}, "99 1 "},
  };
  for (const Row &row : rows) {
    IPHColList list(row.text, 13);
    EXPECT_EQ(keysOf(list), row.keys) << row.text;
    for (size_t i = 0; i < row.visible.size(); ++i)
      EXPECT_EQ(list.elementAtPosition(i + 1).isVisible(), row.visible[i]) << row.text << i;
    EXPECT_EQ(list.ColumnOrder().str(), row.stored) << row.text;
  }
}

// The expected headings are loaded by string number from the resource file, so the table holds no
// heading text that would have to follow a change there.
TEST(ColumnList, ElementsTakeHeadingFieldAndKindFromTheirKey) {
  const IDynamicLinkLibrary resources(resourceFileName());
  struct Row {
    int key;
    unsigned long heading;
    IPHColumnElement::RecordField field;
    IPHColumnElement::DataKind kind;
  };
  const Row rows[] = {{1, 67, IPHColumnElement::iconField, IPHColumnElement::iconData},
                      {3, 69, IPHColumnElement::writeDateField, IPHColumnElement::dateData},
                      {8, 76, IPHColumnElement::creationTimeField, IPHColumnElement::timeData},
                      {13, 73, IPHColumnElement::sizeField, IPHColumnElement::numberData},
                      {14, 86, IPHColumnElement::hostnessField, IPHColumnElement::textData}};
  for (const Row &row : rows) {
    const IPHColumnElement element(row.key, true);
    EXPECT_EQ(element.heading(), resources.loadString(row.heading)) << row.key;
    EXPECT_EQ(element.GetOffset(), row.field) << row.key;
    EXPECT_EQ(element.dataKind(), row.kind) << row.key;
    EXPECT_FALSE(element.isSorted());
  }
  // A key outside the known ones is no error: it gets the heading "?" and the extension field.
  const IPHColumnElement odd(42, false);
  EXPECT_EQ(odd.heading().str(), "?");
  EXPECT_EQ(odd.GetOffset(), IPHColumnElement::extensionField);
  const auto column = odd.GetColumnDefinition();
  EXPECT_FALSE(column->isVisible());
  EXPECT_EQ(column->field(), static_cast<unsigned long>(IPHColumnElement::extensionField));
  odd.SetHeadingText(column.get());
  EXPECT_EQ(column->headingText(), "?");
  EXPECT_TRUE(IPHColumnElement(2, true).GetColumnDefinition()->isVisible());
}

TEST(ColumnList, ReorderVisibilityAndSortColumn) {
  IPHColList list("2 1 3 1 4 1 13 1", 3);
  EXPECT_EQ(list.KeyAtIndex(4).str(), "13");
  // Each entry is the old position of the column that goes there. Over the keys 2, 3, 4, 13 the
  // order 4, 1, 3, 2 gives 13, 2, 4, 3. No length is passed, so the array needs one entry per
  // column.
  const unsigned long order[] = {4, 1, 3, 2};
  list.reOrder(order);
  EXPECT_EQ(keysOf(list), (std::vector<int>{13, 2, 4, 3}));
  list.setVisibilityAt(1, false);
  EXPECT_EQ(list.ColumnOrder().str(), "13 0 2 1 4 1 3 1    ");
  TraceCapture capture(1);
  // Position 9 is past the four columns. The call writes a trace line and does not throw, so the
  // capture has to exist before it.
  list.setVisibilityAt(9, false);
  EXPECT_TRUE(contains(capture.lines(), "Error updating column visibility."));

  // The sort position stays where it was made; the first sorted element
  // answers while that one is not marked.
  EXPECT_EQ(list.sortPosition(), 2u);
  // Key 3 was marked at position 2 and took its mark along to position 4 when the columns were
  // reordered. Clearing that mark leaves no sorted element, hence the 0 below.
  EXPECT_EQ(list.getSortColumn(), 4u);
  list.setSortedAt(4, false);
  EXPECT_EQ(list.getSortColumn(), 0u);
  list.setSortedAt(3, true);
  EXPECT_EQ(list.getSortColumn(), 3u);
  list.setSortedAt(12, true);
  EXPECT_TRUE(contains(capture.lines(), "Error updating column to sort by."));

  // Copies are appended behind the old columns as the order is read. Entry 1 is copied and entry 7
  // fails, so 4 + 1 = 5 elements remain after the exception.
  const unsigned long bad[] = {1, 7, 2, 3};
  EXPECT_THROW(list.reOrder(bad), IException);
  EXPECT_EQ(list.numberOfElements(), 5u); // the old columns and the copy made
  EXPECT_TRUE(
      contains(capture.lines(), "reOrder - Error adding new order to end of current order."));
}

// Here the default text is written without the padding that a filled list gets.
TEST(ColumnList, AnEmptyListWritesTheDefault) {
  IPHColList empty(" ", 1);
  EXPECT_EQ(empty.numberOfElements(), 0u);
  TraceCapture capture(1);
  EXPECT_EQ(empty.ColumnOrder().str(), IPHColList::defaultOrder);
  EXPECT_TRUE(contains(capture.lines(),
                       "Error creating string representing list of columns.  Default used."));
  EXPECT_EQ(empty.getSortColumn(), 0u);
}

TEST(ContainerFilter, NamePatternsAndHostnessElementsIgnoringCase) {
  const std::string host = iphMarkerText(true).str() + ";";
  const std::string local = iphMarkerText(false).str() + ";";
  struct Row {
    const char *filter;
    std::string file;
    bool shown;
  };
  // The file text is the hostness marker, a semicolon and the path. Name patterns are
  // alternatives, but a hostness element must hold as well: "*.cbl;<host" refuses a host .pli
  // file. A "?" stands for exactly one character. Empty elements are skipped, and a filter with
  // nothing else shows every file.
  const Row rows[] = {
      {"*.cbl", local + "c:\\proj\\src\\a.cbl", true},
      {"*.CBL", local + "c:\\proj\\src\\a.cbl", true},
      {"*.cbl", local + "C:\\PROJ\\SRC\\A.CBL", true},
      {"*.cbl", local + "c:\\proj\\src\\a.pli", false},
      {"*.cbl;*.pli", local + "c:\\proj\\src\\a.pli", true},
      {"*.cbl;<host", host + "c:\\proj\\a.cbl", true},
      {"*.cbl;<HOST", local + "c:\\proj\\a.cbl", false},
      {"*.cbl;<host", host + "c:\\proj\\a.pli", false},
      {"<host", host + "c:\\proj\\a.pli", true},
      {";;a?.cbl;", local + "ab.cbl", true},
      {"a?.cbl", local + "abc.cbl", false},
      {"", local + "c:\\x.y", true},
      {";;", local + "c:\\x.y", true},
  };
  for (const Row &row : rows) {
    const IPHProjectWindow::FilterFunc filter(row.filter);
    EXPECT_EQ(filter.matches(row.file.c_str()), row.shown) << row.filter << " " << row.file;
  }
  // A folder record is always shown.
  EXPECT_TRUE(IPHProjectWindow::FilterFunc("*.none").isMemberOf(nullptr));
}

TEST(ContainerFilter, ProjectFilesByTheirOwnHostness) {
  ProjectFixture fixture;
  writeBytes(fixture.dir + "/Mixed/Src/PAY.CBL", "x");
  writeBytes(fixture.dir + "/Mixed/Src/pay.pli", "x");
  IPHSolutionConfig *solution = IPHSolutionConfig::find("proj.slx");
  // The solution is dereferenced just below, so a missing one has to end the test here.
  ASSERT_NE(solution, nullptr);
  const IPHFile cobol((fixture.dir + "/Mixed/Src/PAY.CBL").c_str(), *solution);
  const IPHFile pli((fixture.dir + "/Mixed/Src/pay.pli").c_str(), *solution);
  const std::string local = iphMarkerText(false).str();
  const IPHProjectWindow::FilterFunc localCobol(("*.cbl;" + local).c_str());
  EXPECT_TRUE(localCobol.isMemberOf(&cobol));
  EXPECT_FALSE(localCobol.isMemberOf(&pli));
  // This filter has no name pattern, so hostness decides alone. PAY.CBL has just passed as a local
  // file and is therefore refused.
  const IPHProjectWindow::FilterFunc hostOnly(iphMarkerText(true));
  EXPECT_FALSE(hostOnly.isMemberOf(&cobol));
}

} // namespace
