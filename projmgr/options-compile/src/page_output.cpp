// The Output page.
#include "page_output.hpp"
#include "ph_act_options_util.hpp"

#include <options_common.hpp>

#include <string>

namespace orxvcopt {

namespace {

// Moves the Output page's settings between a COBOL_OPTIONS block and its check boxes and radio
// buttons, and shows the resulting option text beside each. Eight switches run off one table, and
// the LIBS, NATLANG and MSG groups off tables of words whose index is also the button's index.
// XINFO is two independent boxes with one shared text. A click arrives in selected(), which finds
// the control by its address and rebuilds the text. Saving takes the switches from their texts but
// the groups and XINFO from their buttons.
struct Switch {
  unsigned long id, caption;
  const char *keyword;
  unsigned long checkedText, clearedText;
  FieldOf field;
};
// The table order is the row order on the page. Each switch also uses the id after its own for its
// text field: LIST is box 7403 and field 7404, so that next id must stay free.
constexpr Switch kSwitches[MCellPOutput::switchCount] = {
    {7403, 7504, "LIST", 7522, 7523, [](COBOL_OPTIONS *b) { return std::span<char>(b->szList); }},
    {7405, 7505, "MDECK", 7524, 7525, [](COBOL_OPTIONS *b) { return std::span<char>(b->szMdeck); }},
    {7433, 7542, "OFFSET", 7543, 7544,
     [](COBOL_OPTIONS *b) { return std::span<char>(b->szOffset); }},
    {7407, 7506, "PPTRACE", 7526, 7527,
     [](COBOL_OPTIONS *b) { return std::span<char>(b->szPptrace); }},
    {7409, 7507, "OBJECT", 7528, 7529,
     [](COBOL_OPTIONS *b) { return std::span<char>(b->szObject); }},
    {7412, 7508, "TERMINAL", 7531, 7532,
     [](COBOL_OPTIONS *b) { return std::span<char>(b->szTerminal); }},
    {7429, 7536, "PROBE", 7537, 7538, [](COBOL_OPTIONS *b) { return std::span<char>(b->szProbe); }},
    {7431, 7539, "DLLINIT", 7540, 7541,
     [](COBOL_OPTIONS *b) { return std::span<char>(b->szDllinit); }}};

// The caption is a string id for display; the word is what is compared with the block and written
// to it.
struct Choice {
  unsigned long id, caption;
  const char *word;
};
// Reordering is possible because buttons are created from this table, but the index must keep
// meaning the same entry in both.
constexpr Choice kLibs[] = {{7415, 7511, "SINGLE DYNAMIC"},
                            {7416, 7512, "MULTI DYNAMIC"},
                            {7435, 7545, "SINGLE STATIC"},
                            {7436, 7546, "MULTI STATIC"},
                            {7417, 7513, "NOLIBS"}};
constexpr Choice kNatlang[] = {{7421, 7515, "ENU"}, {7422, 7516, "JPN"}};
constexpr Choice kMsg[] = {{7441, 7551, "*"}, {7442, 7552, "kzw"}};

// NOLIBS stands alone, while the other words go in parentheses: "MULTI STATIC" becomes "LIBS(MULTI
// STATIC)".
std::string libsOption(const char *word) {
  return std::string_view(word) == "NOLIBS" ? word : "LIBS(" + std::string(word) + ")";
}

// Appends one button per table entry, in table order, which is what lets the other methods use one
// index for both. The group is the button's parent and the page its owner.
template <size_t N>
void addButtons(MCellPOutput::SCPChoice &group, IWindow *page, const Choice (&choices)[N]) {
  for (const Choice &choice : choices) {
    // One keyboard group: the select handler keeps one button of the group on.
    const unsigned long style =
        group.buttons.empty() ? IControl::tabStop | IControl::group : IControl::noStyle;
    group.buttons.push_back(
        std::make_unique<IRadioButton>(choice.id, &group, page, IRectangle(), style));
    group.buttons.back()->setText(textOf(choice.caption).c_str());
  }
}

// Selects the button whose word VALUE is; false when none is.
template <size_t N> int indexOf(std::string_view value, const Choice (&choices)[N]) {
  // The result is the position of an exact match, or -1 when there is none: "SINGLE STATIC" in
  // kLibs gives 2. Callers must test for a negative value before using it as an index.
  for (size_t i = 0; i < N; ++i)
    if (value == choices[i].word)
      return static_cast<int>(i);
  return -1;
}

} // namespace

MCellPOutput::SCPChoice::SCPChoice(unsigned long id, IWindow *parent, unsigned long title)
    : ISetCanvas(id, parent, parent) {
  setText(textOf(title).c_str());
  setPad(ISize(2, 2));
}
MCellPOutput::SCPLib::SCPLib(unsigned long id, IWindow *parent) : SCPChoice(id, parent, 7509) {
  addButtons(*this, parent, kLibs);
}
MCellPOutput::SCPNatlang::SCPNatlang(unsigned long id, IWindow *parent)
    : SCPChoice(id, parent, 7514) {
  addButtons(*this, parent, kNatlang);
}
MCellPOutput::SCPMsg::SCPMsg(unsigned long id, IWindow *parent) : SCPChoice(id, parent, 7550) {
  addButtons(*this, parent, kMsg);
}
// DEF and SYN can be on together or both off, so these are check boxes and do not use the radio
// button base.
MCellPOutput::SCPXinfo::SCPXinfo(unsigned long id, IWindow *parent)
    : ISetCanvas(id, parent, parent),
      def(7425, this, parent, IRectangle(), IControl::tabStop | IControl::group),
      syn(7427, this, parent, IRectangle(), IControl::noStyle) {
  setText(textOf(7517).c_str());
  def.setText(textOf(7518).c_str());
  syn.setText(textOf(7521).c_str());
  setPad(ISize(2, 2));
}

MCellPOutput::MCellPOutput(unsigned long id, IWindow *parent)
    : IMultiCellCanvas(id, parent, parent), libs_(7414, this), libsText_(7418, this, this),
      natlang_(7419, this), natlangText_(7423, this, this), xinfo_(7424, this),
      xinfoText_(7428, this, this), msg_(7440, this), msgText_(7443, this, this),
      heading_(7401, this, this), textHeading_(7402, this, this) {
  // Each box, then its option text.
  for (const Switch &option : kSwitches) {
    boxes_.push_back(std::make_unique<ICheckBox>(option.id, this, this));
    texts_.push_back(
        std::make_unique<IEntryField>(option.id + 1, this, this, IRectangle(), IControl::group));
  }
  heading_.setText(textOf(7500).c_str());
  textHeading_.setText(textOf(7502).c_str());
  addToCell(&heading_, 2, 3).addToCell(&textHeading_, 8, 3);
  for (int row = 0; row < switchCount; ++row) {
    boxes_[row]->setText(textOf(kSwitches[row].caption).c_str());
    texts_[row]->setLimit(17).setReadOnly();
    // The eight switches take rows 4 to 11, and the LIBS group starts at row 12. A ninth switch
    // would need the rows below to move down.
    const auto cellRow = static_cast<unsigned long>(4 + row);
    addToCell(boxes_[row].get(), 2, cellRow, 5, 1).addToCell(texts_[row].get(), 8, cellRow);
  }
  // Each group covers four columns and three rows, with its text level with the middle one: LIBS
  // fills rows 12 to 14 and its text is in row 13.
  addToCell(&libs_, 2, 12, 4, 3).addToCell(&libsText_, 8, 13);
  addToCell(&natlang_, 2, 15, 4, 3).addToCell(&natlangText_, 8, 16);
  addToCell(&msg_, 2, 19, 4, 3).addToCell(&msgText_, 8, 20);
  addToCell(&xinfo_, 2, 23, 4, 3).addToCell(&xinfoText_, 8, 24);
  setColumnWidth(2, 10).setColumnWidth(3, 10).setRowHeight(2, 10);
  for (IWindow *window : handled())
    ISelectHandler::handleEventsFor(window);
}

// Builds the list again instead of keeping it, so the buttons must be the same ones the
// constructor registered. It runs before the members that own them are destroyed.
MCellPOutput::~MCellPOutput() {
  for (IWindow *window : handled())
    ISelectHandler::stopHandlingEventsFor(window);
}

// The buttons, whose clicks reach the page.
std::vector<IWindow *> MCellPOutput::handled() {
  // The page itself is not in the list, only its boxes and buttons.
  std::vector<IWindow *> windows;
  for (auto &box : boxes_)
    windows.push_back(box.get());
  // The casts give the list a single pointer type, as the three groups are of different classes.
  for (SCPChoice *group : {static_cast<SCPChoice *>(&libs_), static_cast<SCPChoice *>(&natlang_),
                           static_cast<SCPChoice *>(&msg_)})
    for (auto &button : group->buttons)
      windows.push_back(button.get());
  // XINFO has no buttons vector, so its two boxes are added by hand.
  windows.push_back(&xinfo_.def);
  windows.push_back(&xinfo_.syn);
  return windows;
}

// Reads the box, so the box must be set first.
void MCellPOutput::showSwitch(int row) {
  const Switch &option = kSwitches[row];
  texts_[row]->setText(
      textOf(boxes_[row]->isSelected() ? option.checkedText : option.clearedText).c_str());
}

void MCellPOutput::chooseLibs(size_t index) {
  libsText_.setText(libsOption(kLibs[index].word).c_str());
  libs_.buttons[index]->select();
}

// The select handler leaves out the blank after the SYN word; a refresh
// keeps it.
void MCellPOutput::showXinfo(bool blankAfterLast) {
  // With DEF on and SYN off, a refresh shows "XINFO (DEF NOSYN )" and a click shows "XINFO (DEF
  // NOSYN)".
  xinfoText_.setText((std::string("XINFO (") + (xinfo_.def.isSelected() ? "DEF " : "NODEF ") +
                      (xinfo_.syn.isSelected() ? "SYN" : "NOSYN") + (blankAfterLast ? " " : "") +
                      ")")
                         .c_str());
}

// A LIBS, NATLANG or MSG value that matches no word leaves that group's buttons and text as they
// were. The switches and XINFO have no such case: a value other than the keyword turns the box
// off.
void MCellPOutput::RefreshOptions(COBOL_OPTIONS *block) {
  for (int row = 0; row < switchCount; ++row) {
    // The box has to be set before showSwitch, which picks the text from its state.
    boxes_[row]->select(readField(kSwitches[row].field(block)) == kSwitches[row].keyword);
    showSwitch(row);
  }
  if (const int libs = indexOf(readField(block->szLibs), kLibs); libs >= 0)
    chooseLibs(static_cast<size_t>(libs));
  if (const int natlang = indexOf(readField(block->szNatlang), kNatlang); natlang >= 0) {
    natlang_.buttons[static_cast<size_t>(natlang)]->select();
    natlangText_.setText(("NATLANG(" + std::string(kNatlang[natlang].word) + ")").c_str());
  }
  if (const int msg = indexOf(readField(block->szMsg), kMsg); msg >= 0) {
    msg_.buttons[static_cast<size_t>(msg)]->select();
    msgText_.setText(("MSG(" + std::string(kMsg[msg].word) + ")").c_str());
  }
  xinfo_.def.select(readField(block->szXinfo) == "DEF");
  xinfo_.syn.select(readField(block->szXinfo2) == "SYN");
  showXinfo(true);
}

// If no button of a group is on, the block keeps the value it already had for that option.
void MCellPOutput::SaveOptions(COBOL_OPTIONS *block) {
  // The displayed text is stored, and RefreshOptions later compares it with the keyword. The
  // string behind checkedText therefore has to match the keyword for the box to come back on.
  for (int row = 0; row < switchCount; ++row)
    writeField(kSwitches[row].field(block), orxvopt::stripped(texts_[row]->text()));
  // The bare word goes into the block, without the "LIBS(" shown on the page, because indexOf
  // looks for the bare word on the next refresh.
  for (size_t i = 0; i < std::size(kLibs); ++i)
    if (libs_.buttons[i]->isSelected())
      writeField(block->szLibs, kLibs[i].word);
  for (size_t i = 0; i < std::size(kNatlang); ++i)
    if (natlang_.buttons[i]->isSelected())
      writeField(block->szNatlang, kNatlang[i].word);
  for (size_t i = 0; i < std::size(kMsg); ++i)
    if (msg_.buttons[i]->isSelected())
      writeField(block->szMsg, kMsg[i].word);
  writeField(block->szXinfo, xinfo_.def.isSelected() ? "DEF" : "NODEF");
  writeField(block->szXinfo2, xinfo_.syn.isSelected() ? "SYN" : "NOSYN");
}

// Controls are recognised by address, so ids play no part here. The result is false so that
// further handlers still see the event.
bool MCellPOutput::selected(ISelectEvent &event) {
  for (int row = 0; row < switchCount; ++row)
    if (event.window() == boxes_[row].get())
      showSwitch(row);
  for (size_t i = 0; i < std::size(kLibs); ++i)
    if (event.window() == libs_.buttons[i].get())
      chooseLibs(i);
  for (size_t i = 0; i < std::size(kNatlang); ++i)
    if (event.window() == natlang_.buttons[i].get())
      natlangText_.setText(natlang_.buttons[i]->isSelected()
                               ? ("NATLANG(" + std::string(kNatlang[i].word) + ")").c_str()
                               : "");
  for (size_t i = 0; i < std::size(kMsg); ++i)
    if (event.window() == msg_.buttons[i].get())
      msgText_.setText(
          msg_.buttons[i]->isSelected() ? ("MSG(" + std::string(kMsg[i].word) + ")").c_str() : "");
  // Both boxes feed the same text, so a click on either rebuilds the whole of it.
  if (event.window() == &xinfo_.def || event.window() == &xinfo_.syn)
    showXinfo(false);
  return false;
}

} // namespace orxvcopt
