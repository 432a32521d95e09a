// The key and menu-style tables and the four lookups over them.
#include "converter_state.h"

#include <ostream>

namespace zrccnv {

namespace {

// Kavos names stand on the left and Windows names on the right; an empty side means that there is
// no counterpart. Order matters because lookup() takes the first match: VK_RETURN goes back to
// VK_NEWLINE, not VK_ENTER, and VK_F10 to itself, not VK_MENU. SHIFT and CONTROL give marker words
// in both directions, which is why the last two rows mirror the earlier ones.
void buildKeyTable(ConverterState &state) {
  static const char *const kRows[][2] = {
      {"VK_BUTTON1", "VK_LBUTTON"},
      {"VK_BUTTON2", "VK_RBUTTON"},
      {"VK_BREAK", "VK_CANCEL"},
      {"VK_BACKSPACE", "VK_BACK"},
      {"VK_TAB", "VK_TAB"},
      {"VK_NEWLINE", "VK_RETURN"},
      {"VK_SHIFT", "VK_SHIFT"},
      {"VK_CTRL", "VK_CONTROL"},
      {"VK_ALT", "VK_MENU"},
      {"VK_CRSEL", "VK_CRSEL"},
      {"VK_EXSEL", "VK_EXSEL"},
      {"VK_PAUSE", "VK_PAUSE"},
      {"VK_CAPSLOCK", "VK_CAPITAL"},
      {"VK_ESC", "VK_ESCAPE"},
      {"VK_SPACE", "VK_SPACE"},
      {"VK_PAGEUP", "VK_PRIOR"},
      {"VK_PAGEDOWN", "VK_NEXT"},
      {"VK_END", "VK_END"},
      {"VK_HOME", "VK_HOME"},
      {"VK_LEFT", "VK_LEFT"},
      {"VK_RIGHT", "VK_RIGHT"},
      {"VK_UP", "VK_UP"},
      {"VK_DOWN", "VK_DOWN"},
      {"VK_PRINTSCRN", "VK_SNAPSHOT"},
      {"VK_INSERT", "VK_INSERT"},
      {"VK_DELETE", "VK_DELETE"},
      {"VK_SCRLLOCK", "VK_SCROLL"},
      {"VK_NUMLOCK", "VK_NUMLOCK"},
      {"VK_ENTER", "VK_RETURN"},
      {"VK_SYSRQ", ""},
      {"VK_F1", "VK_F1"},
      {"VK_F2", "VK_F2"},
      {"VK_F3", "VK_F3"},
      {"VK_F4", "VK_F4"},
      {"VK_F5", "VK_F5"},
      {"VK_F6", "VK_F6"},
      {"VK_F7", "VK_F7"},
      {"VK_F8", "VK_F8"},
      {"VK_F9", "VK_F9"},
      {"VK_F10", "VK_F10"},
      {"VK_F11", "VK_F11"},
      {"VK_F12", "VK_F12"},
      {"VK_F13", "VK_F13"},
      {"VK_F14", "VK_F14"},
      {"VK_F15", "VK_F15"},
      {"VK_F16", "VK_F16"},
      {"VK_F17", "VK_F17"},
      {"VK_F18", "VK_F18"},
      {"VK_F19", "VK_F19"},
      {"VK_F20", "VK_F20"},
      {"VK_F21", "VK_F21"},
      {"VK_F22", "VK_F22"},
      {"VK_F23", "VK_F23"},
      {"VK_F24", "VK_F24"},
      {"VK_MENU", "VK_F10"},
      {"VK_CLEAR", "VK_CLEAR"},
      {"VK_EREOF", "VK_EREOF"},
      {"VK_ATTN", "VK_ATTN"},
      {"VK_COPY", ""},
      {"VK_PA1", ""},
      {"VK_BLK1", ""},
      {"VK_BLK2", ""},
      {"VK_ENDDRAG", ""},
      {"VK_ALTGRAF", ""},
      {"VK_BACKTAB", ""},
      {"", "VK_SELECT"},
      {"", "VK_PRINT"},
      {"", "VK_EXECUTE"},
      {"", "VK_NUMPAD0"},
      {"", "VK_NUMPAD1"},
      {"", "VK_NUMPAD2"},
      {"", "VK_NUMPAD3"},
      {"", "VK_NUMPAD4"},
      {"", "VK_NUMPAD5"},
      {"", "VK_NUMPAD6"},
      {"", "VK_NUMPAD7"},
      {"", "VK_NUMPAD8"},
      {"", "VK_NUMPAD9"},
      {"", "VK_MULTIPLY"},
      {"", "VK_ADD"},
      {"", "VK_SEPARATOR"},
      {"", "VK_SUBTRACT"},
      {"", "VK_DECIMAL"},
      {"", "VK_DIVIDE"},
      {"VK_BUTTON3", ""},
      {"VIRTUALKEY", "VIRTKEY"},
      {"SCANCODE", ""},
      {"CHAR", "ASCII"},
      {"SHIFT", "##$SHIFT$##"},
      {"CONTROL", "##$CONTROL$##"},
      {"ALT", "ALT"},
      {"LONEKEY", ""},
      {"SYSCOMMAND", ""},
      {"HELP", ""},
      {"##$SHIFT$##", "SHIFT"},
      {"##$CONTROL$##", "CONTROL"},
  };
  // The exact count guards against a row lost or added by accident, so a deliberate change to the
  // table must change it too, within the slot limit.
  static_assert(std::size(kRows) == 96 && std::size(kRows) <= ConverterState::kKeySlots);
  // Starts from an empty list, so a build that ran out of memory halfway can be repeated without
  // doubled rows.
  state.keys.clear();
  for (const auto &row : kRows)
    state.keys.push_back(std::make_unique<KeywordPair>(row[0], row[1]));
  // Set last, because lookup() takes a count of zero to mean that the table has yet to be built.
  state.keyCount = static_cast<std::uint32_t>(state.keys.size());
}

// Some right-hand entries are instructions to joinMenuOptions() and not Windows keywords: the
// separator marker sets a flag, the skip marker drops the option, and an entry in comment signs is
// copied without a separator of its own.
void buildMenuStyleTable(ConverterState &state) {
  static const char *const kRows[][2] = {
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
      {"MIA_NODISMISS", ""},
  };
  static_assert(std::size(kRows) == 16 && std::size(kRows) <= ConverterState::kMenuStyleSlots);
  state.menuStyles.clear();
  for (const auto &row : kRows)
    state.menuStyles.push_back(std::make_unique<KeywordPair>(row[0], row[1]));
  state.menuStyleCount = static_cast<std::uint32_t>(state.menuStyles.size());
}

// Selects the rows to search and the wording of the warning.
enum class Table { Key, MenuStyle };

// Finds the name on one side and returns the other. When that fails the stripped name comes back
// unchanged, so a caller can't tell a failure from a translation to the same word; it shows only
// in the warning or in commentOutLine.
std::string lookup(ConverterState &state, std::string_view rawName, Table table, bool fromKavos) {
  std::string name = stripBlanks(rawName);
  // Each table is built on its first use and then kept in the state for later lookups.
  if (table == Table::Key && state.keyCount == 0)
    buildKeyTable(state);
  if (table == Table::MenuStyle && state.menuStyleCount == 0)
    buildMenuStyleTable(state);
  const auto &rows = table == Table::Key ? state.keys : state.menuStyles;
  const KeywordPair *found = nullptr;
  for (const auto &row : rows) {
    const std::string &side = fromKavos ? row->kavos : row->windows;
    // The comparison is exact, so letter case counts; blanks around the name were removed above.
    if (side == name) {
      found = row.get();
      break;
    }
  }
  if (found != nullptr) {
    const std::string &other = fromKavos ? found->windows : found->kavos;
    // A row with an empty other side is still a known name. VK_SYSRQ gets the message that no
    // translation exists, while a name in no row is reported as not known.
    if (!other.empty())
      return other;
  }
  if (state.suppressWarnings()) {
    if (found != nullptr && table == Table::MenuStyle && !fromKavos)
      return "##$REMOVE$##";
    // No message is written in this mode. The flag tells the caller to write the whole line as a
    // comment, with the untranslated name still in it.
    state.commentOutLine = 1;
    return name;
  }
  std::ostream &out = *state.messages;
  out << "Warning:  (" << state.lineCount << ") ";
  if (table == Table::Key && found != nullptr)
    out << "No translation exists for  virtual key " << name << ".\n";
  else if (table == Table::Key)
    out << "Virtual key " << name << " not known.  No Translation performed\n";
  else if (found != nullptr)
    out << "No translation exists for the menu option.\n";
  else
    out << "Menu option not known.\n";
  return name;
}

} // namespace

// Serves accelerator option words as well as key names, so SHIFT or CONTROL comes back as a marker
// that the caller must replace.
std::string keyToWindows(ConverterState &state, std::string_view name) {
  return lookup(state, name, Table::Key, true);
}

// Where several Kavos keys share one Windows key, the earliest row decides the answer.
std::string keyToKavos(ConverterState &state, std::string_view name) {
  return lookup(state, name, Table::Key, false);
}

// The result may be a marker or a comment, so it can't be written out without the checks in
// joinMenuOptions().
std::string menuStyleToWindows(ConverterState &state, std::string_view name) {
  return lookup(state, name, Table::MenuStyle, true);
}

// Searches the Windows column of the same rows, so GRAYED gives MIA_DISABLED and INACTIVE gives
// MIS_STATIC.
std::string menuOptionToKavos(ConverterState &state, std::string_view name) {
  return lookup(state, name, Table::MenuStyle, false);
}

} // namespace zrccnv
