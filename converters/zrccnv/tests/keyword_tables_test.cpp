/*
 * Pins down the keyword tables row by row and then checks the lookups that search them, from Kavos
 * names to Windows names and back. The expected rows are written out here in table order, because
 * a name can occur in several rows and the first match decides. Tests use a Fixture whose state
 * writes into string streams, so a lookup's return value and its warning can be checked together.
 * The row test calls a lookup on each table before it reads the rows from the state.
 */
#include "converter_state.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zrccnv {
namespace {

// The state keeps pointers to the two streams beside it, so a Fixture has to stay where it was
// built. Moving one would leave the state pointing at the old streams.
struct Fixture {
  Fixture() {
    state.output = &out;
    state.messages = &err;
  }
  ConverterState state;
  std::ostringstream out;
  std::ostringstream err;
};

// The two tables in order, Kavos name then Windows name ("" = none).
const std::vector<std::pair<std::string, std::string>> &keyRows() {
  // Built once, on the first call. The parts add up to the 96 rows the test expects: 30 here, 24
  // function keys, 14 in tail, 10 numeric pad keys and 18 in end.
  static const std::vector<std::pair<std::string, std::string>> rows = [] {
    std::vector<std::pair<std::string, std::string>> r = {
        {"VK_BUTTON1", "VK_LBUTTON"},  {"VK_BUTTON2", "VK_RBUTTON"},
        {"VK_BREAK", "VK_CANCEL"},     {"VK_BACKSPACE", "VK_BACK"},
        {"VK_TAB", "VK_TAB"},          {"VK_NEWLINE", "VK_RETURN"},
        {"VK_SHIFT", "VK_SHIFT"},      {"VK_CTRL", "VK_CONTROL"},
        {"VK_ALT", "VK_MENU"},         {"VK_CRSEL", "VK_CRSEL"},
        {"VK_EXSEL", "VK_EXSEL"},      {"VK_PAUSE", "VK_PAUSE"},
        {"VK_CAPSLOCK", "VK_CAPITAL"}, {"VK_ESC", "VK_ESCAPE"},
        {"VK_SPACE", "VK_SPACE"},      {"VK_PAGEUP", "VK_PRIOR"},
        {"VK_PAGEDOWN", "VK_NEXT"},    {"VK_END", "VK_END"},
        {"VK_HOME", "VK_HOME"},        {"VK_LEFT", "VK_LEFT"},
        {"VK_RIGHT", "VK_RIGHT"},      {"VK_UP", "VK_UP"},
        {"VK_DOWN", "VK_DOWN"},        {"VK_PRINTSCRN", "VK_SNAPSHOT"},
        {"VK_INSERT", "VK_INSERT"},    {"VK_DELETE", "VK_DELETE"},
        {"VK_SCRLLOCK", "VK_SCROLL"},  {"VK_NUMLOCK", "VK_NUMLOCK"},
        {"VK_ENTER", "VK_RETURN"},     {"VK_SYSRQ", ""}};
    // These rows come before the VK_MENU row in tail, which also has VK_F10 on its Windows side.
    // That order makes Windows VK_F10 translate back to VK_F10 and not to VK_MENU.
    for (int i = 1; i <= 24; ++i)
      r.emplace_back("VK_F" + std::to_string(i), "VK_F" + std::to_string(i));
    std::vector<std::pair<std::string, std::string>> tail = {
        {"VK_MENU", "VK_F10"},  {"VK_CLEAR", "VK_CLEAR"}, {"VK_EREOF", "VK_EREOF"},
        {"VK_ATTN", "VK_ATTN"}, {"VK_COPY", ""},          {"VK_PA1", ""},
        {"VK_BLK1", ""},        {"VK_BLK2", ""},          {"VK_ENDDRAG", ""},
        {"VK_ALTGRAF", ""},     {"VK_BACKTAB", ""},       {"", "VK_SELECT"},
        {"", "VK_PRINT"},       {"", "VK_EXECUTE"}};
    r.insert(r.end(), tail.begin(), tail.end());
    for (int i = 0; i <= 9; ++i)
      r.emplace_back("", "VK_NUMPAD" + std::to_string(i));
    // SHIFT and CONTROL each have two rows, one with the marker on the Windows side and one with
    // it on the Kavos side, so the plain word gives the marker in both directions.
    std::vector<std::pair<std::string, std::string>> end = {
        {"", "VK_MULTIPLY"},      {"", "VK_ADD"},
        {"", "VK_SEPARATOR"},     {"", "VK_SUBTRACT"},
        {"", "VK_DECIMAL"},       {"", "VK_DIVIDE"},
        {"VK_BUTTON3", ""},       {"VIRTUALKEY", "VIRTKEY"},
        {"SCANCODE", ""},         {"CHAR", "ASCII"},
        {"SHIFT", "##$SHIFT$##"}, {"CONTROL", "##$CONTROL$##"},
        {"ALT", "ALT"},           {"LONEKEY", ""},
        {"SYSCOMMAND", ""},       {"HELP", ""},
        {"##$SHIFT$##", "SHIFT"}, {"##$CONTROL$##", "CONTROL"}};
    r.insert(r.end(), end.begin(), end.end());
    return r;
  }();
  return rows;
}

// An empty Windows name means the option is known but has no translation, which gives a different
// warning from an unknown option. Names between ## signs are markers and not script keywords.
const std::vector<std::pair<std::string, std::string>> kMenuRows = {
    {"MIS_BUTTONSEPARATOR", ""},
    {"MIS_OWNERDRAW", "OWNERDRAW"},
    {"MIS_BREAK", "MENUBREAK"},
    {"MIS_BREAKSEPARATOR", "MENUBARBREAK"},
    {"MIS_HELP", "RIGHTJUSTIFY"},
    {"MIS_SEPARATOR", "##$SEPARATOR$##"},
    {"MIS_STATIC", "INACTIVE"},
    {"MIS_SUBMENU", ""},
    {"MIS_BITMAP", "BITMAP"},
    {"MIS_TEXT", "##$SKIP$##"},
    {"MIS_SYSCOMMAND", "/*MIS_SYSCOMMAND*/"},
    {"MIA_CHECKED", "CHECKED"},
    {"MIA_DISABLED", "GRAYED"},
    {"MIA_FRAMED", ""},
    {"MIA_HILITED", ""},
    {"MIA_NODISMISS", ""}};

TEST(KeywordTables, TablesHoldTheRowsInOrder) {
  Fixture f;
  keyToWindows(f.state, "VK_F1");
  menuStyleToWindows(f.state, "MIS_TEXT");
  // These checks stop the test before the loops below could index past the end of a shorter table.
  ASSERT_EQ(keyRows().size(), 96u);
  ASSERT_EQ(f.state.keyCount, 96u);
  ASSERT_EQ(f.state.menuStyleCount, 16u);
  for (std::size_t i = 0; i < keyRows().size(); ++i) {
    EXPECT_EQ(f.state.keys[i]->kavos, keyRows()[i].first) << i;
    EXPECT_EQ(f.state.keys[i]->windows, keyRows()[i].second) << i;
  }
  for (std::size_t i = 0; i < kMenuRows.size(); ++i) {
    EXPECT_EQ(f.state.menuStyles[i]->kavos, kMenuRows[i].first) << i;
    EXPECT_EQ(f.state.menuStyles[i]->windows, kMenuRows[i].second) << i;
  }
}

// Rows with an empty side are passed over: without a Kavos name there is nothing to look up, and
// without a Windows name the lookup warns, which WarningsCarryTheLineNumber covers.
TEST(KeywordTables, EveryRowTranslatesToItsFirstMatch) {
  for (const auto &[kavos, windows] : keyRows()) {
    if (kavos.empty() || windows.empty())
      continue;
    // A new Fixture for each row keeps a warning from one lookup out of the check of the next.
    Fixture f;
    // The first row whose Kavos side matches decides.
    std::string expected;
    for (const auto &row : keyRows())
      if (row.first == kavos) {
        expected = row.second;
        break;
      }
    EXPECT_EQ(keyToWindows(f.state, kavos), expected) << kavos;
    EXPECT_EQ(f.err.str(), "");
  }
}

// Some names are not symmetric. VK_MENU is a Kavos name for VK_F10 and also the Windows name of
// VK_ALT, so its result depends on the direction. VK_RETURN stands in the rows of VK_NEWLINE and
// VK_ENTER, and the earlier one is taken.
TEST(KeywordTables, FirstRowWins) {
  Fixture f;
  EXPECT_EQ(keyToWindows(f.state, "VK_MENU"), "VK_F10");
  EXPECT_EQ(keyToWindows(f.state, "VK_ALT"), "VK_MENU");
  EXPECT_EQ(keyToKavos(f.state, "VK_MENU"), "VK_ALT");
  EXPECT_EQ(keyToKavos(f.state, "VK_RETURN"), "VK_NEWLINE");
  EXPECT_EQ(keyToKavos(f.state, "VK_F10"), "VK_F10");
  EXPECT_EQ(keyToKavos(f.state, "SHIFT"), "##$SHIFT$##");
  EXPECT_EQ(keyToWindows(f.state, "CONTROL"), "##$CONTROL$##");
  EXPECT_EQ(f.err.str(), "");
}

// A name without translation comes back unchanged, and the table distinguishes two reasons:
// VK_NUMPAD3 has a row with an empty Kavos side, while NOINVERT has no row at all.
TEST(KeywordTables, WarningsCarryTheLineNumber) {
  struct Case {
    // All the lookups share this signature, so one loop can run the cases of both tables and
    // directions.
    std::string (*lookup)(ConverterState &, std::string_view);
    const char *name;
    const char *warning;
  } cases[] = {
      {keyToWindows, "VK_SYSRQ",
       "Warning:  (7) No translation exists for  virtual key VK_SYSRQ.\n"},
      {keyToKavos, "NOINVERT",
       "Warning:  (7) Virtual key NOINVERT not known.  No Translation performed\n"},
      {keyToKavos, "VK_NUMPAD3",
       "Warning:  (7) No translation exists for  virtual key VK_NUMPAD3.\n"},
      {menuStyleToWindows, "MIA_FRAMED",
       "Warning:  (7) No translation exists for the menu option.\n"},
      {menuStyleToWindows, "MIS_BOGUS", "Warning:  (7) Menu option not known.\n"},
      {menuOptionToKavos, "HELP", "Warning:  (7) Menu option not known.\n"},
  };
  for (const Case &c : cases) {
    Fixture f;
    f.state.lineCount = 7;
    // The blanks around the name check that the lookup trims it: the returned name has none.
    EXPECT_EQ(c.lookup(f.state, std::string(" ") + c.name + "  "), c.name);
    EXPECT_EQ(f.err.str(), c.warning);
    EXPECT_EQ(f.state.commentOutLine, 0);

    // With warnings suppressed the lookup stays silent and sets commentOutLine instead. With
    // warnings on, as above, the flag stays 0.
    Fixture quiet;
    quiet.state.options = kSuppressWarnings;
    EXPECT_EQ(c.lookup(quiet.state, c.name), c.name);
    EXPECT_EQ(quiet.err.str(), "");
    EXPECT_EQ(quiet.state.commentOutLine, 1) << c.name;
  }
}

// A name that is empty after trimming matches the first row whose searched side is empty, and
// gives no warning. That row is VK_SYSRQ in the key table and MIS_BUTTONSEPARATOR in the menu
// table.
TEST(KeywordTables, MarkersAndEmptyNames) {
  Fixture f;
  EXPECT_EQ(menuStyleToWindows(f.state, " MIS_TEXT "), "##$SKIP$##");
  EXPECT_EQ(menuStyleToWindows(f.state, "MIS_SEPARATOR"), "##$SEPARATOR$##");
  EXPECT_EQ(menuOptionToKavos(f.state, "GRAYED"), "MIA_DISABLED");
  EXPECT_EQ(keyToKavos(f.state, "  "), "VK_SYSRQ");
  EXPECT_EQ(menuOptionToKavos(f.state, ""), "MIS_BUTTONSEPARATOR");
  EXPECT_EQ(f.err.str(), "");
}

} // namespace
} // namespace zrccnv
