// Conversion of a Windows resource script into a Kavos resource script.
#include "converter_state.h"

#include <ostream>

namespace zrccnv {

namespace {

// Translates a Windows script line by line, writing output as it reads. run() splits a line into
// word_ and rest_ and sends it by depth_ to topLevel, waitingForBegin or insideBlock; inside a
// block, blockKind_ picks the entry handler. The handlers share the ConverterState: they parse its
// currentLine again, and its indents grow at BEGIN. A negative result from a handler stops the run
// at once, with the output written so far left in place. Dialogs are not translated but come out
// as commented lines.
enum BlockKind {
  kNone = 0,
  kStringTable = 2,
  kMenu = 3,
  kAccelTable = 4,
  kDialog = 5,
  kHelpTable = 6,
  kHelpSubTable = 7
};

constexpr int kUnrecognizedSyntax = -4;
constexpr int kEndOfFileInBlock = -7;

// Text without a letter gives false, so a key such as "1" does not count as shifted.
bool isAllUpperCase(std::string_view text) {
  bool letter = false;
  for (char c : text) {
    if (c >= 'a' && c <= 'z')
      return false;
    if (c >= 'A' && c <= 'Z')
      letter = true;
  }
  return letter;
}

class WindowsToKavos {
public:
  // Both stream pointers are dereferenced here, so output and messages must be set before
  // construction.
  explicit WindowsToKavos(ConverterState &state)
      : state_(state), out_(*state.output), msg_(*state.messages) {}

  // Returns the line count on success and a negative number on failure. End of input is an error
  // unless depth_ is back at 0.
  int run() {
    while (readLogicalLine(state_)) {
      // Reset for each line, because prefix() tests it and one commented entry must not comment
      // out the next.
      state_.commentOutLine = 0;
      splitFirstWord(state_.currentLine, word_, rest_);
      rest_ = stripBlanks(rest_);
      // Odd depths wait for a BEGIN, even ones above 0 are inside a block. MENU sets 1, its BEGIN
      // makes 2, a POPUP 3 and that popup's BEGIN 4; each END takes off 2.
      int result = depth_ == 0 ? topLevel() : depth_ % 2 != 0 ? waitingForBegin() : insideBlock();
      if (result < 0)
        return result;
    }
    if (state_.readFailed)
      return -1;
    if (depth_ != 0)
      return endOfFileInBlock();
    return state_.lineCount;
  }

private:
  int endOfFileInBlock() {
    msg_ << "Error:  (" << state_.lineCount << ") End of File encountered before END.\n";
    return kEndOfFileInBlock;
  }

  // Call this after the entry's keywords are translated. Nothing in this class sets commentOutLine
  // except the reset in run(), so a helper given state_ has to do it, and an earlier call would
  // miss that.
  const std::string &prefix() const {
    return state_.commentOutLine != 0 || blockKind_ == kDialog ? state_.commentIndent
                                                               : state_.indent;
  }

  bool isBegin() const { return word_ == "BEGIN" || word_ == "{"; }
  bool isEnd() const { return word_ == "END" || word_ == "}"; }

  // Handles the lines allowed at any depth. Returns 0 when the line is done, 1 when the caller
  // must go on with it, and a negative number on error.
  int anywhere() {
    if (word_ == "#include")
      return include();
    if (word_ == "RCINCLUDE" || word_ == "rcinclude") {
      out_ << "rcinclude  " << rest_ << "\n";
      return 0;
    }
    // Other directives pass through. So does #include<a.h> written without a blank, since its
    // first word is then not "#include" alone.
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
      // For <a.h> the bracket is at 4, so 3 characters are taken from position 1. Without a
      // closing bracket, npos as the length takes the rest of the line.
      out_ << "#include <" << rest_.substr(1, close == std::string::npos ? close : close - 1)
           << ">\n";
      return 0;
    }
    msg_ << "Error:  (" << state_.lineCount
         << ") #include must be followed with \"file\" or <file>\n";
    return -1;
  }

  // Joins all words but the last, which the caller uses as the file name. Testing i + 1 keeps an
  // empty list from wrapping below zero.
  static std::string optionText(const std::vector<std::string> &words) {
    std::string text = "  ";
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
      text += words[i] + "  ";
    return text;
  }

  int topLevel() {
    int common = anywhere();
    if (common <= 0)
      return common;
    if (word_ == "STRINGTABLE") {
      out_ << "\nSTRINGTABLE   " << rest_ << "\n";
      return openBlock(kStringTable);
    }
    // A resource line has its id first and its type second, so word_ is the id from here on.
    const std::string &id = word_;
    std::string statement;
    std::string remaining;
    splitFirstWord(rest_, statement, remaining);
    remaining = stripBlanks(remaining);
    // The keyword may stand first or after an id. The block is still opened, so that the lines up
    // to its END are followed and commented out too.
    if (word_ == "DLGTEMPLATE" || word_ == "DIALOG" || statement == "DLGTEMPLATE" ||
        statement == "DIALOG") {
      if (!state_.suppressWarnings())
        msg_ << "Warning:  (" << state_.lineCount
             << ")  No Cross Platform support for Dialogs.  No Conversion Done.\n";
      out_ << "// ************************************\n"
           << "//  Dialog Template Commented out      \n"
           << "// ************************************\n"
           << "//" << word_ << "  " << statement << "  " << remaining << "\n";
      return openBlock(kDialog);
    }
    std::vector<std::string> words = splitQuotedLast(remaining);
    std::string file = words.empty() ? std::string() : words.back();
    if (statement == "ICON") {
      out_ << "ICON    " << padTo(id, 16) << "  " << file << "  " << optionText(words) << "\n";
      return 0;
    }
    if (statement == "CURSOR") {
      // Strips any quotes at both ends and puts back exactly one pair, so the extension code below
      // can rely on a single closing quote.
      if (!file.empty() && file[0] == '"')
        file = "\"" + stripTrailing(stripLeading(file, "\""), "\"") + "\"";
      std::size_t dot = file.rfind('.');
      if (dot != std::string::npos) {
        file = lowerCase(file);
        std::string extension = file.substr(dot + 1);
        std::string closing;
        if (!extension.empty() && extension.back() == '"') {
          extension.pop_back();
          closing = "\"";
        }
        // "Hand.CUR" is first lowered to "hand.cur"; its extension is cur plus a quote, which is
        // set aside and put back, giving "hand.ptr". Other extensions are kept, and a name without
        // a dot is not lowered.
        file = file.substr(0, dot + 1) + (extension == "cur" ? "ptr" : extension) + closing;
      }
      out_ << "POINTER  " << padTo(id, 16) << "  " << file << "  " << optionText(words) << "\n";
      return 0;
    }
    if (statement == "MENU" || statement == "MENUEX") {
      out_ << "\nMENU  " << id << "  " << remaining << "\n";
      // Remembered for the popups of this menu, where it decides whether the first field after the
      // text is an id or an option.
      isMenuEx_ = statement == "MENUEX";
      return openBlock(kMenu);
    }
    if (statement == "BITMAP") {
      out_ << "BITMAP  " << padTo(id, 16) << "    " << optionText(words) << " " << file << "\n";
      return 0;
    }
    if (statement == "ACCELERATORS") {
      out_ << "\nACCELTABLE    " << id << "\n";
      return openBlock(kAccelTable);
    }
    if (statement == "HELPTABLE") {
      out_ << "\nHELPTABLE     " << id << "\n";
      return openBlock(kHelpTable);
    }
    if (statement == "HELPSUBTABLE") {
      out_ << "\nHELPSUBTABLE  " << id << "\n";
      return openBlock(kHelpSubTable);
    }
    msg_ << "Error:  " << state_.lineCount << "  Unrecognized Syntax on line\n";
    return kUnrecognizedSyntax;
  }

  // Depth 1 makes run() send the next line to waitingForBegin.
  int openBlock(BlockKind kind) {
    blockKind_ = kind;
    depth_ = 1;
    return 0;
  }

  int waitingForBegin() {
    if (isBegin()) {
      // Tested before any output or indent change, so a BEGIN that is refused leaves no trace.
      if (nestedTooDeeply(state_, depth_))
        return kNestedTooDeeply;
      indentForBegin(state_, depth_);
      out_ << prefix() << "BEGIN\n";
      // Both indents grow together, because a single entry inside a normal block may still be
      // written with the comment prefix.
      state_.indent += "  ";
      state_.commentIndent += "  ";
      ++depth_;
      return 0;
    }
    int common = anywhere();
    if (common <= 0)
      return common;
    // A dialog's STYLE, CAPTION and FONT lines come before its BEGIN.
    if (blockKind_ == kDialog) {
      out_ << "//" << word_ << "  " << rest_ << "\n";
      return 0;
    }
    msg_ << "Error:  " << state_.lineCount << "  Expecting a begin.";
    // depth_ is odd and so at least 1 here, which makes the result negative and stops run().
    return -depth_;
  }

  int insideBlock() {
    int common = anywhere();
    if (common <= 0)
      return common;
    if (isEnd()) {
      // Takes back both steps of a block, the opening line and its BEGIN. The depth is lowered
      // first because indentForEnd is given the depth outside the block.
      depth_ -= 2;
      indentForEnd(state_, depth_);
      if (blockKind_ == kDialog || state_.commentOutLine != 0)
        out_ << state_.commentIndent << "END\n";
      else
        out_ << state_.indent << "  END\n";
      // Only the outermost END clears the kind; after a popup's END the lines still belong to the
      // menu.
      if (depth_ == 0)
        blockKind_ = kNone;
      return 0;
    }
    switch (blockKind_) {
    case kStringTable:
      return stringEntry();
    case kMenu:
      return menuEntry();
    case kAccelTable:
      return accelEntry();
    case kDialog:
      if (isBegin()) {
        if (nestedTooDeeply(state_, depth_))
          return kNestedTooDeeply;
        out_ << state_.commentIndent << "BEGIN\n";
        state_.commentIndent += "  ";
        // A nested BEGIN in a dialog has no opening line that raised the depth, so it adds both
        // steps itself. That keeps the depth even and matches the 2 that END takes off.
        depth_ += 2;
        return 0;
      }
      out_ << state_.commentIndent << word_ << "  " << rest_ << "\n";
      return 0;
    case kHelpTable:
    case kHelpSubTable: {
      // The line is rebuilt with two blanks after its first word before helpBreaker gets the
      // state.
      state_.currentLine = word_ + "  " + rest_;
      return helpBreaker(state_, blockKind_ == kHelpTable ? 3 : 2) < 0 ? -5 : 0;
    }
    default:
      return 0;
    }
  }

  int stringEntry() {
    std::string line = stripBlanks(state_.currentLine);
    std::size_t quote = line.find('"');
    std::size_t comma = line.find(',');
    std::string id;
    std::string text;
    if (quote == std::string::npos) {
      id = stripBlanks(line.substr(0, comma));
      text = comma == std::string::npos ? std::string() : stripBlanks(line.substr(comma + 1));
      if (text.empty()) {
        // An id with nothing after it has its text on the next logical line. Reading it replaces
        // currentLine, while word_ and rest_ still belong to the id's line.
        if (!readLogicalLine(state_))
          return state_.readFailed ? -1 : endOfFileInBlock();
        text = stripBlanks(state_.currentLine);
      }
    } else {
      // The id ends at the comma or the quote, whichever comes first. In 7 "a, b" the quote is at
      // 2 and the comma at 4, so the id is 7 and the comma stays in the text. A missing comma is
      // npos, larger than any position.
      id = stripBlanks(line.substr(0, comma < quote ? comma : quote));
      text = "\"" + swapMnemonicMarker(splitQuoted(line).inside, 2) + "\"";
    }
    out_ << state_.indent << padTo(id, 30) << ",    " << text << "\n";
    return 0;
  }

  // Builds the quoted text, first field and options of a menu line, and fills OPTIONS for the
  // caller. From "&Open", 100, GRAYED the first field is 100 and GRAYED goes to joinMenuOptions.
  // With translateFirst set, the first field is an option to be translated, not an id.
  std::string fieldsAfterText(MenuOptions &options, bool translateFirst) {
    QuotedSplit split = splitQuoted(state_.currentLine);
    std::string fields = stripLeading(split.after, " \t,");
    std::size_t comma = fields.find(',');
    std::string first = stripBlanks(fields.substr(0, comma));
    std::string list = comma == std::string::npos ? std::string() : fields.substr(comma + 1);
    if (translateFirst) {
      // A popup of a plain menu has no id; Windows gives such a popup 0.
      first = first.empty() ? std::string("0") : menuOptionToKavos(state_, first);
    }
    options = joinMenuOptions(state_, list, false);
    std::string text = padTo("\"" + swapMnemonicMarker(split.inside, 2) + "\"", 20);
    // Options that begin with a comment get no comma before them, as a comment is not a field.
    if (!options.text.empty())
      return text + "      ,  " + first + (options.text.rfind("/*", 0) == 0 ? " " : "  ,  ") +
             options.text;
    return text + "       ,  " + first;
  }

  int menuEntry() {
    bool quoted = state_.currentLine.find('"') != std::string::npos;
    if (word_ == "POPUP") {
      if (!quoted) {
        msg_ << "Error:  (" << state_.lineCount << ") Missing text in SUBMENU.\n";
        return -2;
      }
      MenuOptions options;
      std::string text = fieldsAfterText(options, !isMenuEx_);
      out_ << prefix() << "SUBMENU   " << text << "\n";
      // Makes the depth odd, so the next line must be the popup's BEGIN or a line that anywhere()
      // accepts.
      ++depth_;
      return 0;
    }
    if (word_ == "MENUITEM") {
      if (!quoted) {
        if (state_.currentLine.find("SEPARATOR") != std::string::npos) {
          out_ << state_.indent << "MENUITEM  SEPARATOR\n";
          return 0;
        }
        msg_ << "Error:  (" << state_.lineCount << ") Missing text in MENUITEM.\n";
        return -2;
      }
      MenuOptions options;
      std::string text = fieldsAfterText(options, false);
      if (options.separator)
        out_ << state_.indent << "MENUITEM  SEPARATOR";
      out_ << prefix() << "MENUITEM  " << text << "\n";
      return 0;
    }
    msg_ << "Error:  " << state_.lineCount << "  Expecting a SUBMENU or MenuItem.\n";
    return -depth_;
  }

  int accelEntry() {
    std::string line = stripBlanks(state_.currentLine);
    bool quoted = line.find('"') != std::string::npos;
    // Kept as bits so that a modifier implied by the key and also listed as an option is written
    // once.
    unsigned modifiers = 0; // 1 SHIFT, 2 CONTROL
    std::string key;
    std::string after;
    if (quoted) {
      QuotedSplit split = splitQuoted(line);
      key = split.inside;
      after = stripLeading(split.after, " \t,");
      // "^C" becomes "c" with CONTROL and "A" becomes "a" with SHIFT. A lone "^" is the character
      // itself, hence the size test.
      if (key.size() > 1 && key[0] == '^') {
        modifiers |= 2;
        key = lowerCase(key.substr(1));
      } else if (isAllUpperCase(key)) {
        modifiers |= 1;
        key = lowerCase(key);
      }
    } else {
      std::size_t comma = line.find(',');
      key = stripBlanks(line.substr(0, comma));
      after = comma == std::string::npos ? std::string() : line.substr(comma + 1);
      if (!isNumber(key))
        key = keyToKavos(state_, key);
    }
    std::size_t comma = after.find(',');
    std::string id = stripBlanks(after.substr(0, comma));
    std::string optionList = comma == std::string::npos ? std::string() : after.substr(comma + 1);
    // Commas become blanks so that splitWords separates options with or without blanks between
    // them.
    for (char &c : optionList)
      if (c == ',')
        c = ' ';
    std::string options;
    for (const std::string &word : splitWords(optionList)) {
      std::string translated = keyToKavos(state_, word);
      // These two marker strings stand for modifiers. They are turned into bits here and must not
      // reach the output.
      if (translated == "##$SHIFT$##")
        modifiers |= 1;
      else if (translated == "##$CONTROL$##")
        modifiers |= 2;
      else
        options += ",  " + translated;
    }
    // SHIFT is put in front first and CONTROL after it, so CONTROL leads when both are set. "^C",
    // 100, NOINVERT ends in CONTROL, NOINVERT.
    if (modifiers & 1)
      options = ",  SHIFT" + options;
    if (modifiers & 2)
      options = ",  CONTROL" + options;
    if (quoted)
      key = "\"" + key + "\"";
    out_ << prefix() << padTo(key, 10) << "  ,    " << padTo(id, 30) << options << "\n";
    return 0;
  }

  ConverterState &state_;
  std::ostream &out_;
  std::ostream &msg_;
  int depth_ = 0;
  BlockKind blockKind_ = kNone;
  // Set by the latest MENU or MENUEX line, and read only for popups.
  bool isMenuEx_ = false;
  // First word of the line last split by run(); rest_ is what follows it, without blanks at either
  // end.
  std::string word_;
  std::string rest_;
};

} // namespace

// Each call builds a new converter, so no depth or block kind carries over from an earlier script.
int convertWindowsToKavos(ConverterState &state) { return WindowsToKavos(state).run(); }

} // namespace zrccnv
