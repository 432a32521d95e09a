// The Semantic page.
#include "page_semantic.hpp"
#include "ph_act_options_util.hpp"

#include <options_common.hpp>

#include <windows.h>

#include <span>
#include <string>

namespace orxvcopt {

using orxvopt::stripped;

namespace {

// One check box of the RULES group: its control id, the text number of its caption, the option
// word and a function that finds its field in the block. The function returns a span, which
// carries the array's length, so fields of different sizes share one type.
struct Rule {
  unsigned long id, caption;
  const char *word;
  FieldOf field;
};
// This order is also the order of the check boxes and of the words in the RULES text, because the
// loops below use one index for kRules and rules_.checks. Too many entries fail to compile, but a
// missing one would leave a zeroed Rule with a null word and a null function.
constexpr Rule kRules[MCellPSemantic::SCPRules::checkCount] = {
    {5527, 5666, "LAXDCL", [](COBOL_OPTIONS *b) { return std::span<char>(b->szLaxdcl); }},
    {5528, 5667, "LAXIF", [](COBOL_OPTIONS *b) { return std::span<char>(b->szLaxif); }},
    {5529, 5668, "LAXQUAL", [](COBOL_OPTIONS *b) { return std::span<char>(b->szLaxqual); }},
    {5546, 5681, "LAXCOMMENT", [](COBOL_OPTIONS *b) { return std::span<char>(b->szLaxcomment); }},
    {5548, 5686, "LAXLINK", [](COBOL_OPTIONS *b) { return std::span<char>(b->szLaxlink); }},
    {5549, 5687, "LAXBIF", [](COBOL_OPTIONS *b) { return std::span<char>(b->szLaxbif); }},
    {5547, 5685, "GOTO", [](COBOL_OPTIONS *b) { return std::span<char>(b->szGoto); }},
    {5550, 5698, "BYNAME", [](COBOL_OPTIONS *b) { return std::span<char>(b->szByname); }},
    {5551, 5699, "MULTICLOSE", [](COBOL_OPTIONS *b) { return std::span<char>(b->szMulticlose); }}};

// Labels and headings: id, text, column, row.
struct Label {
  unsigned long id, text, row;
};
constexpr Label kLabels[] = {{5510, 5650, 3},  {5531, 5655, 6},  {5532, 5656, 7},  {5533, 5657, 9},
                             {5534, 5658, 10}, {5535, 5659, 11}, {5536, 5660, 14}, {5537, 5661, 15},
                             {5544, 5679, 13}, {5545, 5680, 5}};

// Each entry field and the command that rebuilds its option text.
constexpr unsigned long kEntryIds[] = {5514, 5515, 5517, 5518, 5520, 5522};
// Entry i of entries() is sent command i, so both lists must keep the same order: 5538 and 5539
// for the margins, 5540 and 5541 for the names, 5542 for NOT, 5543 for OR.
constexpr unsigned long kCommands[] = {5538, 5539, 5540, 5541, 5542, 5543};

// NOT and OR while typing: a value with an X is a hexadecimal form.
std::string typedForm(const char *option, const std::string &value) {
  // An X of either case, anywhere in the value, picks the form without quotes: 5FX gives NOT(5FX),
  // while ^ gives NOT("^") and an empty value gives NOT("").
  if (value.find_first_of("Xx") != std::string::npos)
    return std::string(option) + "(" + value + ")";
  return std::string(option) + "(\"" + value + "\")";
}

} // namespace

// The canvas is the parent of the buttons and boxes, and the page is their owner. The parent link
// is how selected() recognises an event from this group.
MCellPSemantic::SCPRules::SCPRules(unsigned long id, IWindow *parent)
    : ISetCanvas(id, parent, parent),
      orx(5525, this, parent, IRectangle(), IControl::tabStop | IControl::group),
      ans(5526, this, parent, IRectangle(), IControl::noStyle) {
  orx.setText(textOf(5663).c_str());
  ans.setText(textOf(5665).c_str());
  for (const Rule &rule : kRules) {
    checks.push_back(
        std::make_unique<ICheckBox>(rule.id, this, parent, IRectangle(), IControl::noStyle));
    checks.back()->setText(textOf(rule.caption).c_str());
  }
  setPad(ISize(2, 2));
}

// Creates the controls, sets texts and limits, lays everything out and attaches the handlers last.
// The handlers sit on the single controls, not on the canvas, so a new input control needs its own
// attachment here and a matching detachment in the destructor.
MCellPSemantic::MCellPSemantic(unsigned long id, IWindow *parent)
    : IMultiCellCanvas(id, parent, parent),
      graphic_(5512, this, this, IRectangle(), IControl::tabStop | IControl::group),
      graphicText_(5513, this, this, IRectangle(), IControl::group), margins_(5514, this, this),
      margins2_(5515, this, this), marginsText_(5516, this, this, IRectangle(), IControl::group),
      names_(5517, this, this), names2_(5518, this, this),
      namesText_(5519, this, this, IRectangle(), IControl::group), not_(5520, this, this),
      notText_(5521, this, this, IRectangle(), IControl::group), or_(5522, this, this),
      orText_(5523, this, this, IRectangle(), IControl::group), rules_(5524, this),
      rulesText_(5530, this, this, IRectangle(), IControl::group) {
  graphic_.setText(textOf(5654).c_str());
  rules_.setText(textOf(5662).c_str());
  graphicText_.setLimit(17).setReadOnly();
  margins_.setLimit(5);
  margins2_.setLimit(5);
  marginsText_.setLimit(17).setReadOnly();
  names_.setLimit(17);
  names2_.setLimit(17);
  namesText_.setLimit(40).setReadOnly();
  not_.setLimit(17);
  notText_.setLimit(17).setReadOnly();
  or_.setLimit(17);
  orText_.setLimit(17).setReadOnly();
  // 100 is exactly the longest text a refresh can build: 7 characters for the opening, 4 for ORX
  // or ANS with its blank, 79 for the nine words with NO in front, 9 blanks and the closing
  // parenthesis. A further rule word needs a higher limit.
  rulesText_.setLimit(100).setReadOnly();
  labels_.push_back(std::make_unique<IStaticText>(5511, this, this));
  labels_.back()->setText(textOf(5652).c_str());
  addToCell(labels_.back().get(), 8, 3);
  // These labels all go into column 2; the table supplies only the row.
  for (const Label &label : kLabels) {
    labels_.push_back(std::make_unique<IStaticText>(label.id, this, this));
    labels_.back()->setText(textOf(label.text).c_str());
    addToCell(labels_.back().get(), 2, label.row);
  }
  addToCell(&graphic_, 2, 4, 5, 1).addToCell(&graphicText_, 8, 4);
  addToCell(&margins_, 4, 6).addToCell(&margins2_, 4, 7).addToCell(&marginsText_, 8, 7);
  addToCell(&names_, 4, 10).addToCell(&names2_, 4, 11).addToCell(&namesText_, 8, 11);
  addToCell(&not_, 4, 14).addToCell(&notText_, 8, 14);
  addToCell(&or_, 4, 15).addToCell(&orText_, 8, 15);
  addToCell(&rules_, 2, 17, 4, 3).addToCell(&rulesText_, 8, 18);
  setColumnWidth(2, 10).setColumnWidth(3, 10).setRowHeight(2, 10).setRowHeight(18, 10);

  ISelectHandler::handleEventsFor(&graphic_);
  ISelectHandler::handleEventsFor(&rules_.orx);
  ISelectHandler::handleEventsFor(&rules_.ans);
  for (auto &check : rules_.checks)
    ISelectHandler::handleEventsFor(check.get());
  // Each entry needs both handlers: the keyboard handler posts commands to the entries and the
  // command handler receives them there. The read-only texts are not in entries(), so they have
  // neither.
  for (IEntryField *entry : entries()) {
    IKeyboardHandler::handleEventsFor(entry);
    ICommandHandler::handleEventsFor(entry);
  }
}

// Detaches in the reverse order of attachment. The body runs before the members are destroyed, so
// the controls still exist at this point.
MCellPSemantic::~MCellPSemantic() {
  for (IEntryField *entry : entries()) {
    ICommandHandler::stopHandlingEventsFor(entry);
    IKeyboardHandler::stopHandlingEventsFor(entry);
  }
  for (auto &check : rules_.checks)
    ISelectHandler::stopHandlingEventsFor(check.get());
  ISelectHandler::stopHandlingEventsFor(&rules_.ans);
  ISelectHandler::stopHandlingEventsFor(&rules_.orx);
  ISelectHandler::stopHandlingEventsFor(&graphic_);
}

// The six fields the user types in, in the order kCommands expects. The constructor, the
// destructor and postCommands() share this list, so attaching, detaching and posting cover the
// same fields.
std::vector<IEntryField *> MCellPSemantic::entries() {
  return {&margins_, &margins2_, &names_, &names2_, &not_, &or_};
}

// Finds a text field by its control id. An id outside the list gives graphicText_ instead of an
// error, so the caller has to pass a valid one.
IEntryField &MCellPSemantic::field(unsigned long id) {
  for (IEntryField *field : {&graphicText_, &margins_, &margins2_, &marginsText_, &names_, &names2_,
                             &namesText_, &not_, &notText_, &or_, &orText_, &rulesText_})
    if (field->id() == id)
      return *field;
  return graphicText_;
}

// The select handler leaves out the blank after the last word; a refresh
// keeps it.
void MCellPSemantic::showRules(bool blankAfterLast) {
  // With ORX chosen and only LAXIF checked, the text begins RULES (ORX NOLAXDCL LAXIF NOLAXQUAL.
  // It ends in "NOMULTICLOSE )" after a refresh and in "NOMULTICLOSE)" after a click.
  std::string rules = "RULES (";
  if (rules_.orx.isSelected())
    rules += "ORX ";
  if (rules_.ans.isSelected())
    rules += "ANS ";
  for (int i = 0; i < SCPRules::checkCount; ++i) {
    rules += std::string(rules_.checks[i]->isSelected() ? "" : "NO") + kRules[i].word;
    if (i + 1 < SCPRules::checkCount || blankAfterLast)
      rules += " ";
  }
  rulesText_.setText((rules + ")").c_str());
}

// Loads the controls from the block. The option texts are built from the controls, not from the
// block, so a field must be set before the text that quotes it.
void MCellPSemantic::RefreshOptions(COBOL_OPTIONS *block) {
  // Only the exact word GRAPHIC checks the box; an empty field or another value clears it.
  const bool graphic = readField(block->szGraphic) == "GRAPHIC";
  graphic_.select(graphic);
  graphicText_.setText(textOf(graphic ? 5669 : 5670).c_str());
  margins_.setText(std::string(readField(block->szMargins)).c_str());
  margins2_.setText(std::string(readField(block->szMargins2)).c_str());
  marginsText_.setText(
      ("MARGINS(" + strippedText(margins_) + "," + strippedText(margins2_) + ")").c_str());
  names_.setText(std::string(readField(block->szNames)).c_str());
  names2_.setText(std::string(readField(block->szNames2)).c_str());
  namesText_.setText(
      ("NAMES('" + strippedText(names_) + "','" + strippedText(names2_) + "')").c_str());
  not_.setText(std::string(readField(block->szNot)).c_str());
  or_.setText(std::string(readField(block->szOr)).c_str());
  // A refresh puts NOT and OR in single quotes whatever they hold. A stored 5FX shows as
  // NOT('5FX') until a key press rebuilds it through typedForm().
  notText_.setText(("NOT('" + strippedText(not_) + "')").c_str());
  orText_.setText(("OR('" + strippedText(or_) + "')").c_str());
  // ORX is the only value tested, so an empty or unknown value selects ANS.
  if (readField(block->szRules) == "ORX")
    rules_.orx.select();
  else
    rules_.ans.select();
  // A box is checked only if its field holds the bare word: LAXDCL checks it, NOLAXDCL or an empty
  // field clears it.
  for (int i = 0; i < SCPRules::checkCount; ++i)
    rules_.checks[i]->select(readField(kRules[i].field(block)) == kRules[i].word);
  // Must come last, since it reads the buttons and boxes set above.
  showRules(true);
}

void MCellPSemantic::SaveOptions(COBOL_OPTIONS *block) {
  // GRAPHIC is saved from the read-only text, not from the box. Text 5669 therefore has to match
  // the word RefreshOptions() tests for, or a saved choice would not come back.
  writeField(block->szGraphic, stripped(graphicText_.text()));
  writeField(block->szMargins, strippedText(margins_));
  writeField(block->szMargins2, strippedText(margins2_));
  writeField(block->szNames, strippedText(names_));
  writeField(block->szNames2, strippedText(names2_));
  writeField(block->szNot, strippedText(not_));
  writeField(block->szOr, strippedText(or_));
  // If neither button is selected, szRules keeps its former value.
  if (rules_.orx.isSelected())
    writeField(block->szRules, "ORX");
  else if (rules_.ans.isSelected())
    writeField(block->szRules, "ANS");
  // Stores the word itself or the word with NO in front, GOTO or NOGOTO for example, which is the
  // form RefreshOptions() compares with.
  for (int i = 0; i < SCPRules::checkCount; ++i)
    writeField(kRules[i].field(block),
               std::string(rules_.checks[i]->isSelected() ? "" : "NO") + kRules[i].word);
}

// Keeps the GRAPHIC and RULES texts in step with clicks. Members of the group are recognised by
// their parent, so another box in rules_ needs no case of its own here.
bool MCellPSemantic::selected(ISelectEvent &event) {
  if (event.window() == &graphic_)
    graphicText_.setText(textOf(graphic_.isSelected() ? 5669 : 5670).c_str());
  else if (event.window() != nullptr && event.window()->parent() == &rules_)
    showRules(false);
  return false;
}

// Posts commands instead of rebuilding the texts at once. A key handler runs before the entry
// field has taken the key, so the field still holds the old text; the posted commands are handled
// after the key, when the new text can be read. All six go out for each key, whichever field it
// was typed in.
void MCellPSemantic::postCommands() {
  std::vector<IEntryField *> fields = entries();
  for (size_t i = 0; i < fields.size(); ++i)
    fields[i]->postEvent(WM_COMMAND, kCommands[i], 0);
}

bool MCellPSemantic::characterKeyPress(IKeyboardEvent &) {
  postCommands();
  // False hands the key on to the entry field; true would keep it from being typed.
  return false;
}

// Covers keys that change the text without producing a character, such as Delete.
bool MCellPSemantic::virtualKeyPress(IKeyboardEvent &) {
  postCommands();
  return false;
}

// Receives what postCommands() sent. MARGINS and NAMES are made of two fields each, so either
// command of a pair rebuilds the whole text.
bool MCellPSemantic::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case 5538:
  case 5539:
    marginsText_.setText(
        ("MARGINS(" + strippedText(margins_) + "," + strippedText(margins2_) + ")").c_str());
    break;
  case 5540:
  case 5541:
    namesText_.setText(
        ("NAMES('" + strippedText(names_) + "','" + strippedText(names2_) + "')").c_str());
    break;
  case 5542:
    notText_.setText(typedForm("NOT", strippedText(not_)).c_str());
    break;
  case 5543:
    orText_.setText(typedForm("OR", strippedText(or_)).c_str());
    break;
  default:
    break;
  }
  return false;
}

} // namespace orxvcopt
