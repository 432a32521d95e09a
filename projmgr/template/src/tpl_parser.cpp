// The template parser: buffers, parse driving, tags, includes and file names.
#include "tpl_file_open.hpp"
#include "tpl_parser_record.hpp"
#include "tpl_quoted_flag.hpp"

#include <cstdlib>

namespace {

// Turns template text into a tree of parts under a code section. Each parse runs from begin
// through run and end to reset: run feeds characters to the token states, which fill the text
// buffers and call the create methods, and these append parts to the innermost open section.
// Further stacks check the nesting of sections and of parentheses in expressions. Included files
// and outfile names go to nested parsers, which share the static delimiters, include stack and
// directory variable.
constexpr const char *kDefaultCode = "_DEFAULT_CODE_";
constexpr const char *kDefaultOutfile = "_DEFAULT_OUTFILE_";
constexpr const char *kIncludeSection = "include";
constexpr const char *kDummyExpr = "DUMMY_EXPR";
constexpr const char *kOperand = "Operand";
constexpr const char *kOperator = "Operator";
constexpr const char *kLeftPar = "(";

// Drops each carriage return that precedes a line feed.
std::string dropCarriageReturns(const std::string &content) {
  std::string text;
  text.reserve(content.size());
  for (size_t i = 0; i < content.size(); ++i) {
    // Removes one per line feed: in CR CR LF the first CR stays, as does a CR at the very end.
    if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
      continue;
    text += content[i];
  }
  return text;
}

} // namespace

char TTplParser::fgControlStart = '<';
char TTplParser::fgControlEnd = '>';
char TTplParser::fgMacroStart = '$';
char TTplParser::fgMacroMiddle = ':';
char TTplParser::fgMacroEnd = '$';
char TTplParser::fgExprStart = '(';
char TTplParser::fgExprEnd = ')';
// Resolved paths of the files being included, the innermost first.
TStringSequence TTplParser::fIncludeStack;
// The name of the environment variable, not the directories in it; parseFile sets it and
// getFullPath reads it.
IString PTplParser::fDirs;

// --- The record ---------------------------------------------------------------

PTplParser::PTplParser(TTplTokenState *initialState)
    : fInitialState(initialState), fRoot(std::make_unique<TTplPartExpr>(kDummyExpr)) {
  fGroup = fRoot.get();
}

PTplParser::PTplParser(const PTplParser &other)
    : fInitialState(other.fInitialState ? other.fInitialState->clone() : nullptr),
      fData(other.fData), fPositive(other.fPositive), fControl(other.fControl),
      fControlData(other.fControlData), fMacro(other.fMacro),
      fMacroTransformation(other.fMacroTransformation), fLiteral(other.fLiteral), fOp(other.fOp),
      fRoot(std::make_unique<TTplPartExpr>(kDummyExpr)), fComplete(other.fComplete),
      fCode(other.fCode) {
  fGroup = fRoot.get();
}

// Takes the buffers and flags alone; the initial state, the section stacks and the expression tree
// stay this object's own.
PTplParser &PTplParser::operator=(const PTplParser &other) {
  if (this == &other)
    return *this;
  fData = other.fData;
  fPositive = other.fPositive;
  fControl = other.fControl;
  fControlData = other.fControlData;
  fMacro = other.fMacro;
  fMacroTransformation = other.fMacroTransformation;
  fLiteral = other.fLiteral;
  fOp = other.fOp;
  fComplete = other.fComplete;
  return *this;
}

// Clearing the stacks deletes no sections, as a code or a parent part owns those. The expression
// root is owned here, so fGroup must move to the new root at once or it would dangle.
void PTplParser::reset() {
  fCodeStack.clear();
  fSectionStack.clear();
  fCurrent = nullptr;
  fGroupStack.clear();
  fTokenStack.clear();
  fRoot = std::make_unique<TTplPartExpr>(kDummyExpr);
  fGroup = fRoot.get();
  fComplete = 1;
  fCode = nullptr;
}

TTplPartCode *PTplParser::begin(TTplParser &self, TTplCode &code, const IString &section) {
  reset();
  fCode = &code;
  fParser = &self;
  auto owned = std::make_unique<TTplPartCode>(section);
  TTplPartCode *part = owned.get();
  // The code owns the section from here on, so a parse that throws later leaves the section in it,
  // filled as far as the parse got.
  code.adoptPartCode(owned.release());
  fCodeStack.push_back(part);
  fCurrent = part;
  // This flag lives outside the record, so a value left by an earlier parse has to be cleared
  // here.
  tpl_detail::quotedLiteral() = false;
  return part;
}

void PTplParser::run(TTplParser &self, std::string_view text, unsigned long &line) {
  TTplTokenState *state = fInitialState.get();
  for (char c : text) {
    // Counted before the character is handled, so an error raised on a line feed is reported with
    // the number of the next line.
    if (c == '\n')
      ++line;
    state = state->handleCharacter(self, c);
  }
  // A last line without a line feed is ended like the others; empty text feeds nothing, and the
  // line count stays as it is.
  if (!text.empty() && text.back() != '\n')
    state->handleCharacter(self, '\n');
}

void PTplParser::end() {
  fCode = nullptr;
  // begin pushed the parse's own section, so a size of 1 means that all others are closed. That
  // section has no entry in fSectionStack, which is therefore one shorter.
  if (fCodeStack.size() > 1)
    throw TTplParser::TUnterminatedSectionsException(fSectionStack.back());
}

TTplPartCode *PTplParser::parseText(TTplParser &self, TTplCode &code, const IString &text,
                                    const IString &section) {
  TTplPartCode *part = begin(self, code, section);
  unsigned long line = 1;
  try {
    run(self, text.view(), line);
    end();
  } catch (IException &error) {
    reset();
    error.addLocation(IExceptionLocation("", "", line));
    // The stack is static and the error ends the enclosing parses too; a path left behind would
    // look like a recursion in the next parse.
    TTplParser::fIncludeStack.removeAll();
    // The new exception has the base type, so callers can catch IException here but not the
    // error's own subclass.
    throw IException(error);
  } catch (...) {
    reset();
    throw;
  }
  reset();
  return part;
}

TTplPartCode *PTplParser::parseFile(TTplParser &self, TTplCode &code, const IString &fileName,
                                    const IString &dirVariable, const IString &section) {
  fDirs = dirVariable;
  TTplPartCode *part = begin(self, code, section);
  unsigned long line = 1;
  // The name as given until the search succeeds, then the resolved path, so an error location
  // names the file as far as it is known.
  IString where = fileName;
  try {
    IString path = fileName;
    if (!self.getFullPath(path))
      throw TTplParser::TMissingFileException(fileName);
    where = path;
    std::string content;
    if (!tpl_detail::readTemplateFile(path.str(), content))
      throw TTplParser::TOpenFileException(path);
    run(self, dropCarriageReturns(content), line);
    end();
  } catch (IException &error) {
    reset();
    // Each nested parse adds its own location, so an error in an included file carries the line in
    // that file and then the line reached in the including one.
    error.addLocation(IExceptionLocation(where, "", line));
    TTplParser::fIncludeStack.removeAll();
    throw IException(error);
  } catch (...) {
    reset();
    throw;
  }
  reset();
  return part;
}

void PTplParser::append(TTplPart *part) {
  // Takes ownership first, so the part is deleted if there is no parse to receive it.
  std::unique_ptr<TTplPart> owned(part);
  if (fCurrent == nullptr)
    throw TTplInternalException("TTplParser", "no parse in progress");
  fCurrent->adoptPart(owned.release());
}

// Code sections go to the code's list instead of the tree, so they write nothing where they stand;
// the other kinds become children of the current part. Either way the new part receives what
// follows until its close.
void PTplParser::open(TTplPartCode *part, const char *keyword, bool appendIt) {
  if (appendIt) {
    append(part);
  } else {
    std::unique_ptr<TTplPartCode> owned(part);
    if (fCode == nullptr)
      throw TTplInternalException("TTplParser", "no parse in progress");
    fCode->adoptPartCode(owned.release());
  }
  fSectionStack.emplace_back(keyword);
  fCodeStack.push_back(part);
  fCurrent = part;
}

void PTplParser::close(const char *keyword) {
  // Tested first, because back() needs an entry on the section stack.
  if (fCodeStack.size() <= 1)
    throw TTplParser::TTooManySectionEndingsException(fControl);
  // Sections must nest: ending a define while a repeat inside it is still open throws.
  if (fSectionStack.back() != keyword)
    throw TTplParser::TWrongSectionEndingException(fSectionStack.back(), keyword);
  fSectionStack.pop_back();
  fCodeStack.pop_back();
  fCurrent = fCodeStack.back();
}

void PTplParser::parseOutfileName(TTplPartOutfile &part) {
  TTplParser parser(new TTplTokenStateSGML());
  TTplCode names;
  TTplPartCode *section =
      parser.fImpl->parseText(parser, names, part.getWord(1), IString(kDefaultOutfile));
  // names would delete the section on return, so it gives up its claim before the section goes to
  // the part.
  names.release(section);
  part.setFileName(section);
}

void PTplParser::include(const IString &fileName) {
  IString path = fileName;
  if (!fParser->getFullPath(path))
    throw TTplParser::TMissingFileException(fileName);
  // Paths are compared as text after the search. The outermost file is not on the stack, so a file
  // that includes itself is parsed a second time before its next include is caught.
  for (const IString &open : TTplParser::fIncludeStack) {
    if (open == path) {
      TTplParser::fIncludeStack.removeAll();
      fParser->clear();
      throw TTplParser::TInfiniteRecursionException(path);
    }
  }
  TTplParser::fIncludeStack.addAsFirst(path);
  TTplParser parser(new TTplTokenStateSGML());
  TTplCode included;
  TTplPartCode *section =
      parser.fImpl->parseFile(parser, included, path, fDirs, IString(kIncludeSection));
  // The included file's own section goes in place of the tag; its code
  // sections join this template's.
  fCode->augment(included);
  // augment moved the included file's main section here along with the rest. It must be released
  // before append gives it to the current part, or it would have two owners and be freed twice.
  fCode->release(section);
  included.release(section);
  append(section);
  // Reached on success alone; after an error the handlers empty the whole stack.
  TTplParser::fIncludeStack.removeFirst();
}

// --- TTplParser -------------------------------------------------------------------

TTplParser::TTplParser(TTplTokenState *initialState)
    : fImpl(std::make_unique<PTplParser>(initialState)) {}
TTplParser::TTplParser(const TTplParser &other)
    : fImpl(std::make_unique<PTplParser>(*other.fImpl)) {}
TTplParser &TTplParser::operator=(const TTplParser &other) {
  if (this != &other)
    *fImpl = *other.fImpl;
  return *this;
}
TTplParser::~TTplParser() = default;

void TTplParser::setControlDelimeters(char start, char end) {
  fgControlStart = start;
  fgControlEnd = end;
}
void TTplParser::setMacroDelimeters(char start, char middle, char end) {
  fgMacroStart = start;
  fgMacroMiddle = middle;
  fgMacroEnd = end;
}
void TTplParser::setExprDelimiters(char start, char end) {
  fgExprStart = start;
  fgExprEnd = end;
}
void TTplParser::setTokenizer(TTplTokenState *) {}

void TTplParser::parse(TTplCode &code, const IString &text) {
  fImpl->parseText(*this, code, text, IString(kDefaultCode));
}

void TTplParser::parse(TTplCode &code, const IString &fileName, const IString &dirVariable) {
  fImpl->parseFile(*this, code, fileName, dirVariable, IString(kDefaultCode));
}

void TTplParser::addToData(char c) { fImpl->fData += c; }
void TTplParser::addToMacro(char c) { fImpl->fMacro += c; }
void TTplParser::addToMacroTransformation(char c) { fImpl->fMacroTransformation += c; }
void TTplParser::addToControl(char c) { fImpl->fControl += c; }
void TTplParser::addToControlData(char c) { fImpl->fControlData += c; }
void TTplParser::addToLiteral(char c) { fImpl->fLiteral += c; }
void TTplParser::addToOp(char c) { fImpl->fOp += c; }
// Marks the tag as a closing one until the next clear or clearControl.
void TTplParser::setControlNegative() { fImpl->fPositive = 0; }
const IString &TTplParser::getData() const { return fImpl->fData; }
const IString &TTplParser::getMacro() const { return fImpl->fMacro; }
const IString &TTplParser::getMacroTransformation() const { return fImpl->fMacroTransformation; }
const IString &TTplParser::getControl() const { return fImpl->fControl; }
const IString &TTplParser::getControlData() const { return fImpl->fControlData; }
const IString &TTplParser::getLiteral() const { return fImpl->fLiteral; }
const IString &TTplParser::getOp() const { return fImpl->fOp; }

void TTplParser::clear() {
  PTplParser &r = *fImpl;
  r.fData = IString();
  r.fControl = IString();
  r.fControlData = IString();
  r.fMacro = IString();
  r.fMacroTransformation = IString();
  r.fLiteral = IString();
  r.fOp = IString();
  r.fPositive = 1;
}
void TTplParser::clearData() { fImpl->fData = IString(); }
void TTplParser::clearMacro() {
  fImpl->fMacro = IString();
  fImpl->fMacroTransformation = IString();
}
void TTplParser::clearControl() {
  fImpl->fControl = IString();
  fImpl->fControlData = IString();
  fImpl->fPositive = 1;
}
void TTplParser::clearLiteral() { fImpl->fLiteral = IString(); }
void TTplParser::clearOp() { fImpl->fOp = IString(); }

void TTplParser::createData() {
  fImpl->append(new TTplPartText(fImpl->fData));
  clear();
}

void TTplParser::createMacro() {
  fImpl->append(new TTplPartGetMacro(fImpl->fMacro, fImpl->fMacroTransformation));
  clear();
}

void TTplParser::createControl() {
  PTplParser &r = *fImpl;
  const IString keyword = r.fControl;
  const IString data = r.fControlData;
  const bool opening = r.fPositive != 0;
  if (keyword == "code") {
    if (opening)
      r.open(new TTplPartCode(data), "code", false);
    else
      r.close("code");
  } else if (keyword == "define") {
    if (opening)
      r.open(new TTplPartDefineMacro(data), "define", true);
    else
      r.close("define");
  } else if (keyword == "repeat") {
    if (opening)
      r.open(new TTplPartRepeat(data), "repeat", true);
    else
      r.close("repeat");
  } else if (keyword == "if") {
    if (!opening) {
      r.close("if");
    } else {
      // The condition is an expression part, not tag data, so text other than white space left
      // here ends the parse.
      if (!data.isEmpty() && !data.isWhiteSpace())
        throw TIncompleteExpressionException();
      r.open(new TTplPartIf(data), "if", true);
    }
  } else if (keyword == "else") {
    // The else takes over the keyword "if", so one closing tag ends either form. It becomes a
    // sibling of the if, not a child, and reads the status that visitIf puts back.
    r.close("if");
    r.open(new TTplPartElse(data), "if", true);
  } else if (keyword == "scope") {
    if (opening)
      r.open(new TTplPartScope(data), "scope", true);
    else
      r.close("scope");
  } else if (keyword == "outfile") {
    if (opening) {
      auto *part = new TTplPartOutfile(data);
      // Opened before its name is parsed, so the tree already owns the part if that parse throws.
      r.open(part, "outfile", true);
      r.parseOutfileName(*part);
    } else {
      r.close("outfile");
    }
  } else if (keyword == "clear") {
    // Clear and include stand alone: they open no section, and whether the tag is a closing one is
    // not looked at.
    r.append(new TTplPartClear(data));
  } else if (keyword == "include") {
    r.include(data);
  }
  // An unknown keyword arrives here too, so its tag is dropped without an error.
  clear();
}

// Operands and operators are recorded twice: as a child of the current group for expansion, and as
// a token by which createRightPar checks the syntax.
void TTplParser::createLiteral() {
  PTplParser &r = *fImpl;
  r.fGroup->adoptPart(new TTplPartText(r.fLiteral));
  r.fTokenStack.emplace_back(kOperand);
  clearLiteral();
}

void TTplParser::createMacroExpr() {
  PTplParser &r = *fImpl;
  r.fGroup->adoptPart(new TTplPartGetMacro(r.fMacro, r.fMacroTransformation));
  r.fTokenStack.emplace_back(kOperand);
  clearMacro();
}

void TTplParser::createOp() {
  PTplParser &r = *fImpl;
  r.fGroup->adoptPart(new TTplPartExpr(r.fOp));
  r.fTokenStack.emplace_back(kOperator);
  clearOp();
}

void TTplParser::createLeftPar() {
  PTplParser &r = *fImpl;
  // Stays 0 until the outermost parenthesis is closed.
  r.fComplete = 0;
  auto *group = new TTplPartExpr(IString());
  r.fGroup->adoptPart(group);
  r.fTokenStack.emplace_back(kLeftPar);
  // The enclosing group is saved so that createRightPar can return to it; at the outermost level
  // this is the root.
  r.fGroupStack.push_back(r.fGroup);
  r.fGroup = group;
}

// Checks and closes a group by popping its tokens. For (a == b) it pops Operand, Operator, Operand
// and then the parenthesis; (a) and (!a) fit as well. A chain such as (a == b == c) leaves an
// Operator on top and throws, so longer expressions need inner parentheses, and () throws for want
// of an operand.
void TTplParser::createRightPar() {
  PTplParser &r = *fImpl;
  // Answers an empty string for an empty stack, which matches no token and so leads to the throws
  // below.
  auto top = [&r]() { return r.fTokenStack.empty() ? IString() : r.fTokenStack.back(); };
  if (top() != kOperand)
    throw TOperandExpectedException();
  r.fTokenStack.pop_back();
  if (top() == kOperator) {
    r.fTokenStack.pop_back();
    if (top() == kOperand)
      r.fTokenStack.pop_back();
  }
  if (top() != kLeftPar || r.fGroupStack.empty())
    throw TIncompleteExpressionException();
  r.fTokenStack.pop_back();
  r.fGroup = r.fGroupStack.back();
  r.fGroupStack.pop_back();
  if (r.fGroupStack.empty())
    r.fComplete = 1;
  // The root now holds the finished expression as its child and moves into the tree. A new root
  // must follow, since fGroup still points to the one given away.
  if (r.fComplete) {
    r.append(r.fRoot.release());
    r.fRoot = std::make_unique<TTplPartExpr>(kDummyExpr);
    r.fGroup = r.fRoot.get();
  } else {
    // An inner group counts as one operand of the group around it, so ((a) & b) goes on as
    // Operand, Operator, Operand.
    r.fTokenStack.emplace_back(kOperand);
  }
}

int TTplParser::isExprComplete() const { return fImpl->fComplete; }

// Tries the name as given, then each directory in order, and the first match wins. The argument
// changes only when a directory supplies the match.
int TTplParser::getFullPath(IString &name) {
  if (tpl_detail::templateFileExists(name.str()))
    return 1;
  // An unset variable, or an empty variable name, leaves no directories to search.
  const char *value = PTplParser::fDirs.isEmpty() ? nullptr : std::getenv(PTplParser::fDirs);
  IString dirs = value ? value : "";
  // Semicolons become blanks so that the word functions can split the list: with "/a;/b" the name
  // x is tried as /a/x and then /b/x.
  dirs.change(";", " ");
  for (unsigned i = 1; i <= dirs.numWords(); ++i) {
    IString candidate = dirs.word(i) + "/" + name;
    if (tpl_detail::templateFileExists(candidate.str())) {
      name = candidate;
      return 1;
    }
  }
  return 0;
}
