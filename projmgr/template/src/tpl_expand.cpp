// Expansion of part trees into text.
#include "tplexpand.hpp"
#include "tplparser.hpp"

#include <algorithm>
#include <fstream>
#include <vector>

namespace {

// Expands a tree of template parts into text: a section's children are visited in order, and what
// they produce is appended to the current output target. The record behind the visitor holds that
// target, a status flag and the stack of sections under expansion. Text, resolved macros and true
// expressions set the status to 1, unresolved macros and false expressions to 0, and the if and
// else parts read it. Macro definitions, operands and file contents are captured by switching the
// target for a while.
constexpr const char *kDefaultCode = "_DEFAULT_CODE_";

// The value of a code section used as a macro; each such lookup replaces it.
TStringSequence &sectionValue() {
  // Shared by all visitors in the process. A reference to it keeps its content only until the next
  // lookup that falls through to a section, so callers copy the values before they expand anything
  // more.
  static TStringSequence value;
  return value;
}

} // namespace

class PTplPartVisitorExpand {
public:
  PTplPartVisitorExpand(TTplPartVisitorExpand *self, TTplMacros *macros, TTplCode *code)
      : fSelf(self), fMacros(macros), fCode(code) {}

  TTplPartVisitorExpand *fSelf;
  TTplMacros *fMacros;
  TTplCode *fCode;
  // Null while no Target is alive; append then drops its text.
  IString *fOutput = nullptr;
  // The outcome of the last text, macro or expression: 1 for success or true, 0 for unresolved or
  // false.
  int fStatus = 1;
  // Sections under expansion, to stop a section that reaches itself.
  std::vector<const TTplPartCode *> fActive;

  // Switches the output target to TARGET for the life of the object.
  class Target {
  public:
    Target(PTplPartVisitorExpand &record, IString &target)
        : fRecord(record), fSaved(record.fOutput) {
      record.fOutput = &target;
    }
    // Restoring in the destructor also covers a throw during expansion, which would otherwise
    // leave fOutput pointing at a local string that is gone.
    ~Target() { fRecord.fOutput = fSaved; }
    Target(const Target &) = delete;
    Target &operator=(const Target &) = delete;

  private:
    PTplPartVisitorExpand &fRecord;
    IString *fSaved;
  };

  // Marks SECTION as under expansion for the life of the object.
  class Active {
  public:
    Active(PTplPartVisitorExpand &record, const TTplPartCode *section) : fRecord(record) {
      // The check comes before the push, so a throw leaves the stack as it was; the destructor
      // doesn't run for an object whose constructor threw.
      if (std::find(record.fActive.begin(), record.fActive.end(), section) != record.fActive.end())
        throw IException(("Cyclic expansion of section: " + section->getName().str()).c_str());
      record.fActive.push_back(section);
    }
    ~Active() { fRecord.fActive.pop_back(); }
    Active(const Active &) = delete;
    Active &operator=(const Active &) = delete;

  private:
    PTplPartVisitorExpand &fRecord;
  };

  void append(const IString &text) {
    if (fOutput)
      *fOutput += text;
  }

  void expandChildren(const TTplPartCode &part) {
    std::vector<TTplPart *> children(part.getParts().begin(), part.getParts().end());
    for (const TTplPart *child : children)
      child->visit(*fSelf);
  }

  IString expandChildrenInto(const TTplPartCode &part) {
    IString result;
    Target target(*this, result);
    expandChildren(part);
    return result;
  }

  // Visits the part itself, not just its children. The status it leaves is a second result, which
  // visitExpr reads right after the call.
  IString expandInto(const TTplPart &part) {
    IString result;
    Target target(*this, result);
    part.visit(*fSelf);
    return result;
  }

  void expandSection(const TTplPartCode &section, IString &output) {
    Active active(*this, &section);
    Target target(*this, output);
    section.visit(*fSelf);
  }

  // The values of NAME on behalf of PART: the macro table, then the part's
  // own bound values, then a code section of that name.
  const TStringSequence &lookup(const IString &name, const TTplPart &part) {
    // An unknown name gets an empty entry here, so the reference is valid and the emptiness test
    // decides whether to look further.
    TStringSequence &values = fMacros->locateMacros(name);
    if (!values.isEmpty())
      return values;
    const TStringSequence *bound = part.getMacros().findMacros(name);
    if (bound && !bound->isEmpty())
      return *bound;
    const TTplPartCode *section = fCode->locate(name, 0);
    if (section) {
      IString text;
      // Expanded into a local string before the shared value is touched, because lookups inside
      // the section may overwrite that value.
      expandSection(*section, text);
      TStringSequence &value = sectionValue();
      value.removeAll();
      value.addAsLast(text);
      return value;
    }
    // The list is empty here, which callers take as not found.
    return fMacros->locateMacros(name);
  }

  static std::vector<IString> repeatNames(const TTplPart &part) {
    IString list = part.getName();
    // Commas count as blanks, so "a,b c" gives the three names a, b and c.
    list.change(",", " ");
    std::vector<IString> names;
    for (unsigned i = 1; i <= list.numWords(); ++i)
      names.push_back(list.word(i));
    return names;
  }
};

TTplPartVisitorExpand::TTplPartVisitorExpand(TTplMacros &macros, TTplCode &code)
    : fImpl(std::make_unique<PTplPartVisitorExpand>(this, &macros, &code)) {}

// Both visitors then work on the same macro table and code; the copy starts with no output target
// and no active sections.
TTplPartVisitorExpand::TTplPartVisitorExpand(const TTplPartVisitorExpand &other)
    : TTplPartVisitor(other), fImpl(std::make_unique<PTplPartVisitorExpand>(
                                  this, other.fImpl->fMacros, other.fImpl->fCode)) {
  fImpl->fStatus = other.fImpl->fStatus;
}

TTplPartVisitorExpand &TTplPartVisitorExpand::operator=(const TTplPartVisitorExpand &other) {
  if (this == &other)
    return *this;
  *fImpl->fMacros = *other.fImpl->fMacros;
  *fImpl->fCode = *other.fImpl->fCode;
  fImpl->fOutput = other.fImpl->fOutput;
  fImpl->fStatus = other.fImpl->fStatus;
  return *this;
}

TTplPartVisitorExpand::~TTplPartVisitorExpand() = default;

void TTplPartVisitorExpand::visitDefault(IString &output) { visit(IString(kDefaultCode), output); }
IString TTplPartVisitorExpand::visitDefault() { return visit(IString(kDefaultCode)); }

void TTplPartVisitorExpand::visit(const IString &section, IString &output) {
  // With 1 the lookup throws for an unknown section, so the pointer is not null below.
  const TTplPartCode *part = fImpl->fCode->locate(section, 1);
  fImpl->expandSection(*part, output);
}

IString TTplPartVisitorExpand::visit(const IString &section) {
  IString output;
  visit(section, output);
  return output;
}

void TTplPartVisitorExpand::visitAll(IString &output) {
  std::vector<TTplPartCode *> sections(fImpl->fCode->getSections().begin(),
                                       fImpl->fCode->getSections().end());
  // Macros defined while one section is expanded stay in the table for the sections after it.
  for (const TTplPartCode *section : sections)
    fImpl->expandSection(*section, output);
}

IString TTplPartVisitorExpand::visitAll() {
  IString output;
  visitAll(output);
  return output;
}

void TTplPartVisitorExpand::visitCode(const TTplPartCode &part) { fImpl->expandChildren(part); }
void TTplPartVisitorExpand::visitInclude(const TTplPartInclude &part) {
  fImpl->expandChildren(part);
}
void TTplPartVisitorExpand::visitScope(const TTplPartScope &part) { fImpl->expandChildren(part); }

void TTplPartVisitorExpand::visitText(const TTplPartText &part) {
  fImpl->append(part.getData());
  // Even an empty literal counts as true when an expression combines it with & or |.
  fImpl->fStatus = 1;
}

void TTplPartVisitorExpand::visitClear(const TTplPartClear &part) {
  for (int i = 1; i <= part.numberOfWords(); ++i)
    fImpl->fMacros->clearMacros(part.getWord(i));
}

void TTplPartVisitorExpand::visitGetMacro(const TTplPartGetMacro &part) {
  const IString name = part.getMacro();
  const TStringSequence &values = fImpl->lookup(name, part);
  const int count = static_cast<int>(values.numberOfElements());
  if (count == 0) {
    // An unresolved macro named x comes out as $x$ under the default delimiters, and the 0 status
    // makes a condition on it false.
    fImpl->append(IString(TTplParser::fgMacroStart) + name + IString(TTplParser::fgMacroEnd));
    fImpl->fStatus = 0;
    return;
  }
  // A copy: the list may be the shared section value.
  std::vector<IString> copy(values.begin(), values.end());
  int position = 1;
  for (const IString &value : copy) {
    // Nothing is put between the values at this point; the position runs from 1 to count, so the
    // transformation can tell the place of each one.
    fImpl->append(part.getTransformation().transform(value, position++, count));
    fImpl->fStatus = 1;
  }
}

void TTplPartVisitorExpand::visitDefineMacro(const TTplPartDefineMacro &part) {
  const IString name = part.getName();
  const IString arguments = part.getArguments();
  // The body is expanded at definition time, so later changes to macros used in it don't alter the
  // stored value.
  IString value = fImpl->expandChildrenInto(part);
  if (!arguments.isEmpty())
    value = TTplTransform(arguments).transform(value, 1, 1);
  // Appends to the name's list: defining a name twice gives it two values, which visitGetMacro
  // writes in that order.
  fImpl->fMacros->addMacro(name, value);
}

// Walks the value lists of all names in step and stops at the shortest: lists of three and two
// values give two passes, and a name without values gives none. During a pass each name holds just
// its current value.
void TTplPartVisitorExpand::visitRepeat(const TTplPartRepeat &part) {
  PTplPartVisitorExpand &r = *fImpl;
  const std::vector<IString> names = PTplPartVisitorExpand::repeatNames(part);
  std::vector<TStringSequence> lists;
  // Copied before any name is cleared, since lookup may answer the live macro list or the shared
  // section value.
  for (const IString &name : names)
    lists.push_back(r.lookup(name, part));
  std::vector<std::vector<IString>> values;
  for (const TStringSequence &list : lists)
    values.emplace_back(list.begin(), list.end());

  IString text;
  {
    PTplPartVisitorExpand::Target target(r, text);
    // Without names there is nothing to repeat over.
    for (size_t pass = 0; !names.empty(); ++pass) {
      bool all = true;
      for (size_t i = 0; i < names.size(); ++i) {
        // Needed on each pass because addMacro appends; without it the value of the previous pass
        // would stay in the list.
        r.fMacros->clearMacros(names[i]);
        if (pass >= values[i].size()) {
          all = false;
          break;
        }
        r.fMacros->addMacro(names[i], values[i][pass]);
      }
      if (!all)
        break;
      r.expandChildren(part);
    }
  }
  const IString arguments = part.getArguments();
  // The transformation sees the joined text of all passes, not the text of one pass.
  if (!arguments.isEmpty())
    r.append(TTplTransform(arguments).transform(text, 1, 1));
  else
    r.append(text);
  // Puts the full lists back. Values that came from the part's bindings or from a section are now
  // in the macro table too, where later lookups find them first.
  for (size_t i = 0; i < names.size(); ++i)
    r.fMacros->setMacros(names[i], lists[i]);
}

void TTplPartVisitorExpand::visitIf(const TTplPartIf &part) {
  // Tests the status left by whatever was expanded just before this part.
  if (fImpl->fStatus == 0)
    return;
  const int status = fImpl->fStatus;
  fImpl->expandChildren(part);
  // The body changes the status, so the old value is put back for an else that follows; an
  // unresolved macro in a taken body would otherwise make the else run as well.
  fImpl->fStatus = status;
}

void TTplPartVisitorExpand::visitElse(const TTplPartElse &part) {
  if (fImpl->fStatus != 1)
    fImpl->expandChildren(part);
}

void TTplPartVisitorExpand::visitExpr(const TTplPartExpr &part) {
  PTplPartVisitorExpand &r = *fImpl;
  const TTplPartSequence &children = part.getParts();
  switch (children.numberOfElements()) {
  // A part without children is an operator, made by createOp: its name is its text, which the
  // cases below read through expandInto.
  case 0:
    r.append(part.getName());
    return;
  // The text of a lone operand is dropped and its status stays, so a macro in parentheses tests
  // whether that macro resolves.
  case 1:
    r.expandInto(*children.firstElement());
    return;
  // Operator first, then operand: ! turns status 0 into 1 and anything else into 0.
  case 2: {
    r.expandInto(*children.elementAtPosition(2));
    const int status = r.fStatus;
    const IString op = r.expandInto(*children.elementAtPosition(1));
    if (op != "!")
      throw TTplParser::TUnknownOperatorException(op);
    r.fStatus = status == 0 ? 1 : 0;
    return;
  }
  // The operator stands between its operands. Both sides are expanded before the choice, so & and
  // | don't short-circuit, and each status must be saved before the next expansion changes it.
  default: {
    const IString op = r.expandInto(*children.elementAtPosition(2));
    const IString left = r.expandInto(*children.elementAtPosition(1));
    const int leftStatus = r.fStatus;
    const IString right = r.expandInto(*children.elementAtPosition(3));
    const int rightStatus = r.fStatus;
    bool result;
    // Comparisons use the operands' text, while & and | use their statuses. A nested group writes
    // no text, so it suits & and |; in a comparison it counts as an empty string.
    if (op == "==")
      result = left == right;
    else if (op == "!=")
      result = left != right;
    else if (op == ">")
      result = left > right;
    else if (op == ">=")
      result = !(left < right);
    else if (op == "<")
      result = left < right;
    else if (op == "<=")
      result = !(left > right);
    else if (op == "&")
      result = leftStatus != 0 && rightStatus != 0;
    else if (op == "|")
      result = leftStatus != 0 || rightStatus != 0;
    else
      throw TTplParser::TUnknownOperatorException(op);
    r.fStatus = result ? 1 : 0;
    return;
  }
  }
}

void TTplPartVisitorExpand::visitOutfile(const TTplPartOutfile &part) {
  PTplPartVisitorExpand &r = *fImpl;
  IString name;
  // The name is a small template of its own, so macros in it take the values they have now.
  if (part.getPartName())
    name = r.expandInto(*part.getPartName());
  std::string path;
  // Drops each blank and line feed, wherever it stands: "out put.txt" becomes output.txt.
  for (char c : name.view())
    if (c != '\n' && c != ' ')
      path += c;
  std::ios::openmode mode = std::ios::out | std::ios::binary;
  mode |= part.getMode() == "append" ? std::ios::app : std::ios::trunc;
  std::ofstream file;
  if (!path.empty())
    file.open(path, mode);
  // An empty path was not opened, so it ends here as well.
  if (!file.is_open())
    throw TTplParser::TMissingFileException(IString(path));
  // The file is already open, and truncated unless the mode is append, when the body is expanded;
  // a throw from the body leaves it that way.
  const IString content = r.expandChildrenInto(part);
  file.write(content.data(), content.length());
  file.close();
  // Checked after close, since buffered data may fail to reach the file only when it is flushed
  // there.
  if (file.fail())
    throw TTplParser::TMissingFileException(IString(path));
}
