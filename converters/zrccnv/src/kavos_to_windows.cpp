// Conversion of a Kavos resource script into a Windows resource script.
#include "converter_state.h"

#include <ostream>

namespace zrccnv {

namespace {

// The statement that opened the outermost block. Submenus and nested dialog blocks keep the kind
// of the block around them, and kNone holds only while depth_ is 0.
enum BlockKind {
  kNone = 0,
  kStringTable = 2,
  kMenu = 3,
  kAccelTable = 4,
  kDialog = 5,
  kHelpTable = 6,
  kHelpSubTable = 7
};

// Failures are negative because run() returns a line count on success; runConversion() looks only
// at the sign.
constexpr int kUnrecognizedSyntax = -4;
constexpr int kEndOfFileInBlock = -7;

// False for an empty text, so a key that passes this test in accelEntry() has a first letter to
// take.
bool isLetters(std::string_view text) {
  if (text.empty())
    return false;
  for (char c : text)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
      return false;
  return true;
}

// Converts one logical line at a time, with depth_ as the parser state. Zero is the top level, an
// odd value means that a statement has been read and its BEGIN is due, and an even value means the
// inside of a block. A menu with one submenu goes from 0 to 1 at MENU, 2 at BEGIN, 3 at SUBMENU
// and 4 at BEGIN, then to 2 and 0 at the two ENDs. A handler returns a negative code to stop
// run().
class KavosToWindows {
public:
  // Both stream pointers are dereferenced here, so they must be set in the state beforehand, and
  // the state must outlive this object.
  explicit KavosToWindows(ConverterState &state)
      : state_(state), out_(*state.output), msg_(*state.messages) {}

  int run() {
    while (readLogicalLine(state_)) {
      // A failed lookup sets this while warnings are suppressed. It applies to one line and must
      // be cleared before the next is handled.
      state_.commentOutLine = 0;
      splitFirstWord(state_.currentLine, word_, rest_);
      rest_ = stripBlanks(rest_);
      int result = depth_ == 0 ? topLevel() : depth_ % 2 != 0 ? waitingForBegin() : insideBlock();
      if (result < 0)
        return result;
    }
    // The reader also returns false for a block comment left open. It has reported that itself, so
    // no second message is written.
    if (state_.readFailed)
      return -1;
    if (depth_ != 0) {
      msg_ << "Error:  (" << state_.lineCount << ") End of File encountered before END.\n";
      return kEndOfFileInBlock;
    }
    return state_.lineCount;
  }

private:
  // Call this only after the keywords of the line have been translated: a lookup may set
  // commentOutLine, and a prefix taken earlier would leave the line live.
  const std::string &prefix() const {
    return state_.commentOutLine != 0 || blockKind_ == kDialog ? state_.commentIndent
                                                               : state_.indent;
  }

  bool isBegin() const { return word_ == "BEGIN" || word_ == "{"; }
  bool isEnd() const { return word_ == "END" || word_ == "}"; }
  bool isRcInclude() const { return word_ == "RCINCLUDE" || word_ == "rcinclude"; }

  // Statements allowed anywhere: #include, RCINCLUDE and other preprocessor lines.
  // Returns 1 when the line was not one of them.
  int anywhere() {
    // Tested before the general # case, which would copy the line without checking that a file
    // name follows.
    if (word_ == "#include")
      return include();
    if (isRcInclude()) {
      out_ << "rcinclude  " << rest_ << "\n";
      return 0;
    }
    if (!word_.empty() && word_[0] == '#') {
      out_ << word_ << "  " << rest_ << "\n";
      return 0;
    }
    return 1;
  }

  int include() {
    if (!rest_.empty() && rest_[0] == '"') {
      out_ << "#include \"" << splitQuoted(rest_).inside << "\"\n";
      return 0;
    }
    if (!rest_.empty() && rest_[0] == '<') {
      std::size_t close = rest_.find('>');
      // In <a.h> the closing bracket is at index 4, so three characters from index 1 give a.h.
      // Without a closing bracket the rest of the line is taken and the bracket is added.
      out_ << "#include <" << rest_.substr(1, close == std::string::npos ? close : close - 1)
           << ">\n";
      return 0;
    }
    msg_ << "Error:  (" << state_.lineCount
         << ") #include must be followed with \"file\" or <file>\n";
    return -1;
  }

  struct FileStatement {
    std::string id;
    std::vector<std::string> options;
    std::string file;
  };

  // The first word is the id, the last is the file and those between are options: 7, PRELOAD and
  // a.ico give one option. A single word is an id, and the file stays empty.
  FileStatement fileStatement() const {
    FileStatement st;
    std::vector<std::string> words = splitQuotedLast(rest_);
    if (!words.empty())
      st.id = words.front();
    // With one word, begin() + 1 would lie past end() - 1 and assign() would get an invalid range.
    if (words.size() >= 2) {
      st.file = words.back();
      st.options.assign(words.begin() + 1, words.end() - 1);
    }
    return st;
  }

  static std::string optionText(const std::vector<std::string> &options) {
    std::string text = "  ";
    for (const std::string &option : options)
      text += option + "  ";
    return text;
  }

  // Statements that name a file are finished here. The others write their heading and leave the
  // body to the block handlers through openBlock().
  int topLevel() {
    int common = anywhere();
    if (common <= 0)
      return common;
    if (word_ == "ICON") {
      FileStatement st = fileStatement();
      // The quotes are taken off and put back, so a name that lacks its closing quote still comes
      // out with both.
      if (!st.file.empty() && st.file[0] == '"')
        st.file = "\"" + stripTrailing(stripLeading(st.file, "\""), "\"") + "\"";
      out_ << padTo(st.id, 16) << "  ICON    " << optionText(st.options) << " " << st.file << "\n";
      return 0;
    }
    if (word_ == "POINTER")
      return pointer();
    if (word_ == "BITMAP") {
      FileStatement st = fileStatement();
      out_ << padTo(st.id, 16) << "  BITMAP  " << optionText(st.options) << " " << st.file << "\n";
      return 0;
    }
    std::string id;
    std::string remaining;
    // In MENU 5 PRELOAD the id is 5 and remaining holds the option; the Windows heading puts the
    // id before the keyword.
    splitFirstWord(rest_, id, remaining);
    if (word_ == "MENU") {
      out_ << "\n"
           << id << (state_.nativeFormat() ? "  MENU    " : "  MENUEX  ") << stripBlanks(remaining)
           << "\n";
      return openBlock(kMenu);
    }
    if (word_ == "STRINGTABLE") {
      // PRELOAD is kept only when it is the whole rest of the line; other option text is dropped.
      out_ << (rest_ == "PRELOAD" ? "\nSTRINGTABLE\tPRELOAD\n" : "\nSTRINGTABLE\n");
      return openBlock(kStringTable);
    }
    if (word_ == "ACCELTABLE") {
      out_ << "\n" << id << "  ACCELERATORS\n";
      return openBlock(kAccelTable);
    }
    if (word_ == "HELPTABLE") {
      out_ << "\n" << id << "      HELPTABLE\n";
      helpTableOpen_ = true;
      return openBlock(kHelpTable);
    }
    if (word_ == "HELPSUBTABLE") {
      out_ << "\n" << id << "     HELPSUBTABLE\n";
      helpSubTableOpen_ = true;
      return openBlock(kHelpSubTable);
    }
    if (word_ == "DLGTEMPLATE") {
      if (!state_.suppressWarnings())
        msg_ << "Warning:  (" << state_.lineCount
             << ")  No Cross Platform support for Dialogs.  No Conversion Done.\n";
      // The dialog is kept as comment text. Its block kind makes the handlers use the // indent
      // until the outermost END.
      out_ << "//************************************\n"
           << "// Dialog Template Commented out      \n"
           << "//************************************\n"
           << "//" << word_ << "  " << rest_ << "\n";
      return openBlock(kDialog);
    }
    msg_ << "Error:  " << state_.lineCount << "  Unrecognized Syntax on line\n";
    return kUnrecognizedSyntax;
  }

  // Depth 1 sends the next line to waitingForBegin(). This is called only from the top level, so
  // no enclosing kind is overwritten.
  int openBlock(BlockKind kind) {
    blockKind_ = kind;
    depth_ = 1;
    return 0;
  }

  // An extension of ptr in any letter case becomes cur, and others are only put in lower case:
  // Arrow.PTR gives Arrow.cur and hand.CUR gives hand.cur.
  int pointer() {
    FileStatement st = fileStatement();
    bool quoted = st.file.find('"') != std::string::npos;
    // The quotes come off first, or the closing one would count as part of the extension and ptr
    // would not match.
    std::string name = quoted ? stripTrailing(stripLeading(st.file, "\""), "\"") : st.file;
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
      std::string extension = lowerCase(name.substr(dot + 1));
      name = name.substr(0, dot + 1) + (extension == "ptr" ? "cur" : extension);
    }
    out_ << padTo(st.id, 16) << "  CURSOR   " << optionText(st.options);
    if (quoted)
      out_ << " \"" << name << "\"\n";
    else
      out_ << "  " << name << "\n";
    return 0;
  }

  int waitingForBegin() {
    if (isBegin()) {
      if (nestedTooDeeply(state_, depth_))
        return kNestedTooDeeply;
      // The indent is worked out anew from the depth and then grows by two for the body. At depth
      // 1 BEGIN gets two spaces and its entries four; at depth 3 they get six and eight.
      indentForBegin(state_, depth_);
      out_ << prefix() << "BEGIN\n";
      state_.indent += "  ";
      state_.commentIndent += "  ";
      ++depth_;
      return 0;
    }
    int common = anywhere();
    if (common <= 0)
      return common;
    // Other lines between the heading of a help table and its BEGIN are skipped without a message.
    if (blockKind_ == kHelpTable || blockKind_ == kHelpSubTable)
      return 0;
    // Lines between a dialog's statement and its BEGIN belong to the dialog.
    if (blockKind_ == kDialog) {
      out_ << "//" << word_ << "  " << rest_ << "\n";
      return 0;
    }
    msg_ << "Error:  " << state_.lineCount << "  Expecting a begin.";
    return -depth_;
  }

  int insideBlock() {
    // Runs before the handler of the block, so preprocessor lines pass through in each kind of
    // block, and uncommented even in a dialog.
    int common = anywhere();
    if (common <= 0)
      return common;
    if (isEnd())
      return closeBlock();
    switch (blockKind_) {
    case kStringTable:
      return stringEntry();
    case kMenu:
      return menuEntry();
    case kAccelTable:
      return accelEntry();
    case kDialog:
      return dialogLine();
    case kHelpTable:
      return helpItem();
    case kHelpSubTable:
      return helpSubItem();
    default:
      return 0;
    }
  }

  int closeBlock() {
    // Takes back the two steps that opened the block. The indent then belongs to the enclosing
    // block, hence the two extra spaces before END: going from depth 4 to 2 gives an indent of
    // four, and END lands at six, under its BEGIN.
    depth_ -= 2;
    indentForEnd(state_, depth_);
    if (blockKind_ == kDialog || state_.commentOutLine != 0) {
      out_ << state_.commentIndent << "END\n";
    } else {
      // The native format gets a closing row of zeros. The indent is already empty here, so the
      // four literal spaces line the row up with the entries.
      if (state_.nativeFormat() && blockKind_ == kHelpTable && helpTableOpen_) {
        out_ << state_.indent << "    0,0,0\n";
        helpTableOpen_ = false;
      }
      if (state_.nativeFormat() && blockKind_ == kHelpSubTable && helpSubTableOpen_) {
        out_ << state_.indent << "    0,0\n";
        helpSubTableOpen_ = false;
      }
      out_ << state_.indent << "  END\n";
    }
    // Only the outermost END clears the kind; after an inner one the enclosing menu or dialog
    // still needs it.
    if (depth_ == 0)
      blockKind_ = kNone;
    return 0;
  }

  int dialogLine() {
    if (isBegin()) {
      if (nestedTooDeeply(state_, depth_))
        return kNestedTooDeeply;
      out_ << state_.commentIndent << "BEGIN\n";
      state_.commentIndent += "  ";
      // No statement line raised the depth before this BEGIN, so it goes up by two at once,
      // matching what closeBlock() takes off.
      depth_ += 2;
      return 0;
    }
    out_ << state_.commentIndent << word_ << "  " << rest_ << "\n";
    return 0;
  }

  int stringEntry() {
    // Works on the whole line instead of word_, because a comma may join the id to the text with
    // no blank between them.
    std::string line = stripBlanks(state_.currentLine);
    std::size_t quote = line.find('"');
    std::size_t comma = line.find(',');
    std::string id;
    std::string text;
    if (quote != std::string::npos) {
      id = stripBlanks(line.substr(0, quote));
      // npos is the largest value, so a missing comma fails this test, as does a comma inside the
      // quotes.
      if (comma < quote)
        id = stripTrailing(id, " \t,");
      text = "\"" + swapMnemonicMarker(splitQuoted(line).inside, 1) + "\"";
    } else {
      // Here the text is unquoted, for instance a macro. In "IDS_A, NAME" the id ends at index 5,
      // and NAME is left once the comma and blanks are gone.
      std::size_t end = line.find_first_of(", \t");
      id = line.substr(0, end);
      text = end == std::string::npos ? std::string() : line.substr(end + 1);
      text = swapMnemonicMarker(stripBlanks(stripLeading(text, " \t,")), 1);
    }
    out_ << state_.indent << padTo(id, 30) << ",    " << text << "\n";
    return 0;
  }

  struct MenuLine {
    std::string text;
    MenuOptions options;
  };

  // Item text and field list of a SUBMENU or MENUITEM line.
  MenuLine menuLine() {
    MenuLine item;
    std::string fields;
    if (state_.currentLine.find('"') != std::string::npos) {
      QuotedSplit split = splitQuoted(state_.currentLine);
      item.text = "\"" + swapMnemonicMarker(split.inside, 1) + "\"";
      fields = stripLeading(split.after, " \t,");
    } else {
      std::size_t comma = rest_.find(',');
      item.text = stripBlanks(rest_.substr(0, comma));
      fields = comma == std::string::npos ? std::string() : stripBlanks(rest_.substr(comma + 1));
      if (!state_.suppressWarnings())
        msg_ << "Warning:  (" << state_.lineCount
             << ") Macro encountered.  No macro expansion done.\n";
    }
    // The first field is the id and the rest is the option list. In "101, MIS_TEXT | MIA_CHECKED"
    // the id is 101, MIS_TEXT is skipped and CHECKED is what remains.
    std::size_t comma = fields.find(',');
    std::string id = stripBlanks(fields.substr(0, comma));
    std::string list = comma == std::string::npos ? std::string() : fields.substr(comma + 1);
    // Done even for a native popup that drops the result, because the translation also gives the
    // warnings and marks a line to be commented out.
    item.options = joinMenuOptions(state_, list, true);
    item.text = padTo(item.text, 20);
    if (state_.nativeFormat() && word_ == "SUBMENU")
      return item;
    if (!item.options.text.empty())
      item.text += "      ,  " + id + (item.options.text.rfind("/*", 0) == 0 ? " " : "  ,  ") +
                   item.options.text;
    else
      item.text += "       ,  " + id;
    return item;
  }

  int menuEntry() {
    if (word_ == "SUBMENU") {
      MenuLine item = menuLine();
      out_ << prefix() << "POPUP     " << item.text << "\n";
      // The depth is now odd, so the BEGIN of the submenu is expected next.
      ++depth_;
      return 0;
    }
    if (word_ == "MENUITEM") {
      // Caught before menuLine(), which would take the unquoted word for a macro and warn.
      if (state_.currentLine.find('"') == std::string::npos &&
          state_.currentLine.find("SEPARATOR") != std::string::npos) {
        out_ << state_.indent << "MENUITEM  SEPARATOR\n";
        return 0;
      }
      MenuLine item = menuLine();
      if (item.options.separator)
        out_ << state_.indent << "MENUITEM  SEPARATOR";
      out_ << prefix() << "MENUITEM  " << swapMnemonicMarker(item.text, 1) << "\n";
      return 0;
    }
    msg_ << "Error:  " << state_.lineCount << "  Expecting a SUBMENU or MenuItem.\n";
    return -depth_;
  }

  // The kind of key decides how SHIFT and CONTROL are written. A quoted "a" becomes "A" with
  // SHIFT, "^A" with CONTROL, and the virtual key "A" with both, while a named virtual key keeps
  // them as separate words.
  int accelEntry() {
    enum class Kind { Character, Number, Virtual } kind;
    std::string line = stripBlanks(state_.currentLine);
    std::string key;
    std::string after;
    if (line.find('"') != std::string::npos) {
      // Split at the quotes first, so that a comma used as the key is not taken for the separator.
      QuotedSplit split = splitQuoted(line);
      key = split.inside;
      after = stripLeading(split.after, " \t,");
      kind = Kind::Character;
    } else {
      std::size_t comma = line.find(',');
      key = stripBlanks(line.substr(0, comma));
      after = comma == std::string::npos ? std::string() : line.substr(comma + 1);
      kind = isNumber(key) ? Kind::Number : Kind::Virtual;
      if (kind == Kind::Virtual)
        key = keyToWindows(state_, key);
    }
    std::size_t comma = after.find(',');
    std::string command = stripBlanks(after.substr(0, comma));
    std::string optionList = comma == std::string::npos ? std::string() : after.substr(comma + 1);

    unsigned modifiers = 0; // 1 SHIFT, 2 CONTROL
    std::vector<std::string> options;
    std::string spaced = optionList;
    for (char &c : spaced)
      if (c == ',')
        c = ' ';
    for (const std::string &word : splitWords(spaced)) {
      // The table answers SHIFT and CONTROL with marker words. They are gathered as bits here and
      // must not reach the output as options.
      std::string translated = keyToWindows(state_, word);
      if (translated == "##$SHIFT$##")
        modifiers |= 1;
      else if (translated == "##$CONTROL$##")
        modifiers |= 2;
      else
        options.push_back(translated);
    }

    std::string lead;
    if (kind == Kind::Virtual) {
      if (modifiers & 2)
        lead += ",  CONTROL";
      if (modifiers & 1)
        lead += ",  SHIFT";
    } else if (kind == Kind::Character && isLetters(key) && modifiers != 0) {
      if (modifiers == 3) {
        // A character key cannot carry SHIFT and CONTROL: the same keystroke
        // as a virtual key does.
        key = upperCase(key.substr(0, 1));
        // The text below already names VIRTKEY: an ASCII left in the list would contradict it, and
        // a second VIRTKEY would repeat it.
        std::erase_if(options, [](const std::string &o) { return o == "ASCII" || o == "VIRTKEY"; });
        lead = ",  CONTROL,  SHIFT,  VIRTKEY";
      } else if (modifiers == 1) {
        key = upperCase(key);
      } else {
        key = "^" + upperCase(key.substr(0, 1));
      }
    } else if (modifiers != 0) {
      // Other characters and numbers give key codes that depend on the keyboard.
      if (state_.suppressWarnings())
        state_.commentOutLine = 1;
      else
        msg_ << "Warning: (" << state_.lineCount
             << ") Key code may be wrong with current options.\n";
    }
    // The quotes go back on last, since the letter test and the ^ form work on the bare key.
    if (kind == Kind::Character)
      key = "\"" + key + "\"";
    std::string text = lead;
    for (const std::string &option : options)
      text += ",  " + option;
    out_ << prefix() << padTo(key, 10) << "  ,    " << padTo(command, 30) << text << "\n";
    return 0;
  }

  static std::string joinValues(const std::vector<std::string> &values, std::size_t width) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i)
      text += (i == 0 ? "" : " , ") + padTo(values[i], width);
    return text;
  }

  // Collects COUNT values from the rest of the line and the lines after it.
  // Returns 0, or -6 at the end of the file.
  int collectValues(std::size_t count, std::size_t partialWidth, std::vector<std::string> &values) {
    std::string line = rest_;
    // This is a view into line and must be set again whenever line gets a new value.
    std::string_view text = line;
    values.clear();
    while (values.size() < count) {
      std::string token = nextToken(text);
      if (!token.empty()) {
        values.push_back(token);
        continue;
      }
      // The current line is used up. A row may run over several lines, so reading goes on until
      // the count is reached.
      if (!readLogicalLine(state_)) {
        msg_ << "Error: (" << state_.lineCount
             << ") End of File encountered in middle of help table.\n";
        return -6;
      }
      std::size_t item = state_.currentLine.find("HELPITEM");
      if (item == std::string::npos) {
        line = state_.currentLine;
        text = line;
        continue;
      }
      // The previous row was cut short. Its values are written as they stand, and counting starts
      // again after the word, which is 8 characters long.
      msg_ << "Warning: (" << state_.lineCount << ") HELPITEM found unexpectedly.\n";
      if (!values.empty())
        out_ << state_.indent << joinValues(values, partialWidth) << "\n";
      values.clear();
      line = state_.currentLine.substr(item + 8);
      text = line;
    }
    return 0;
  }

  int helpItem() {
    if (word_ != "HELPITEM") {
      msg_ << "Error: (" << state_.lineCount << ") Expecting a HELPITEM.\n";
      return -5;
    }
    std::vector<std::string> values;
    int result = collectValues(3, 20, values);
    if (result < 0)
      return result;
    out_ << state_.indent << joinValues(values, 20) << "\n";
    return 0;
  }

  int helpSubItem() {
    if (word_ != "HELPSUBITEM") {
      msg_ << "Error:  (" << state_.lineCount << ") Expecting a HELPSUBITEM.\n";
      return -20;
    }
    std::vector<std::string> values;
    int result = collectValues(2, 35, values);
    if (result < 0)
      return result;
    // Lines between the two values and the next item or END are dropped. Each peek discards the
    // line held by the one before, and the line that ends the loop stays pending for run() to
    // read.
    for (;;) {
      std::string next;
      if (!peekLogicalLine(state_, next)) {
        msg_ << "Error: (" << state_.lineCount
             << ") End of File encountered in middle of help table.\n";
        return -6;
      }
      if (next.find("HELPSUBITEM") != std::string::npos || next.find("END") != std::string::npos ||
          next.find('}') != std::string::npos)
        break;
    }
    out_ << state_.indent << joinValues(values, 20) << "\n";
    return 0;
  }

  ConverterState &state_;
  std::ostream &out_;
  std::ostream &msg_;
  int depth_ = 0;
  BlockKind blockKind_ = kNone;
  bool helpTableOpen_ = false;
  bool helpSubTableOpen_ = false;
  // The first word and the stripped remainder of the line, set by run() before a handler is
  // called. collectValues() reads further lines without updating them.
  std::string word_;
  std::string rest_;
};

} // namespace

// The converter object lives for one call, so no block depth or kind carries over to another
// script.
int convertKavosToWindows(ConverterState &state) { return KavosToWindows(state).run(); }

} // namespace zrccnv
