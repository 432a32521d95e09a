// The Processing page.
#include "page_processing.hpp"
#include "ph_act_options_util.hpp"

#include <options_common.hpp>

#include <span>
#include <string>

namespace orxvcopt {

namespace {

// Runs the Processing page: five radio groups and the ADDEXT box, each with a read-only option
// text. Choices, titles and block fields are parallel tables indexed by group, and the button
// index within a group is the index in its choice table. A refresh finds the choice whose word
// equals the stored value, selects its button and shows its text; a click updates the same text.
// Saving stores the texts and does not look at the buttons, so each path that changes a button has
// to update the text too.
struct Choice {
  unsigned long id, caption;
  const char *word;
  // The string id of the text shown for the choice. As that text is what gets saved, it has to
  // read the same as the word for the next refresh to find the button again.
  unsigned long fieldText;
};
// The order of the groups is shared with kTitles, kFields, groups_ and groupTexts_, so a change to
// one has to be made in all of them.
const std::span<const Choice> kChoices[MCellPProcessing::groupCount] = {
    [] {
      // The array is static because a span owns nothing: it must still exist after the lambda
      // returns.
      static constexpr Choice c[] = {{2413, 4555, "OPTIMIZE(0)", 4581},
                                     {2414, 4556, "OPTIMIZE(2)", 4582}};
      return std::span<const Choice>(c);
    }(),
    [] {
      // The groups differ in length, so loops use the span's own size and no common count.
      static constexpr Choice c[] = {{2421, 4559, "NOCOMPILE(W)", 4583},
                                     {2422, 4560, "NOCOMPILE(E)", 4584},
                                     {2423, 4561, "NOCOMPILE(S)", 4585},
                                     {2424, 4562, "COMPILE", 4586},
                                     {2425, 4563, "NOCOMPILE", 4587}};
      return std::span<const Choice>(c);
    }(),
    [] {
      static constexpr Choice c[] = {{2427, 4565, "NOPROCEED(W)", 4588},
                                     {2431, 4566, "NOPROCEED(E)", 4589},
                                     {2432, 4567, "NOPROCEED(S)", 4601},
                                     {2433, 4568, "PROCEED", 4602}};
      return std::span<const Choice>(c);
    }(),
    [] {
      static constexpr Choice c[] = {{2441, 4570, "NOSEMANTIC(W)", 4603},
                                     {2442, 4571, "NOSEMANTIC(E)", 4604},
                                     {2443, 4572, "NOSEMANTIC(S)", 4605},
                                     {2444, 4573, "SEMANTIC", 4606}};
      return std::span<const Choice>(c);
    }(),
    [] {
      static constexpr Choice c[] = {{2452, 4575, "NOSYNTAX(W)", 4607},
                                     {2453, 4576, "NOSYNTAX(E)", 4608},
                                     {2461, 4577, "NOSYNTAX(S)", 4609},
                                     {2462, 4578, "SYNTAX", 4610},
                                     {2463, 4579, "NOSYNTAX", 4611}};
      return std::span<const Choice>(c);
    }()};

constexpr unsigned long kTitles[MCellPProcessing::groupCount] = {4554, 4558, 4564, 4569, 4574};

// Gives each group its field in the block, so that refresh and save can share one loop.
const FieldOf kFields[MCellPProcessing::groupCount] = {
    [](COBOL_OPTIONS *b) { return std::span<char>(b->szOptimize); },
    [](COBOL_OPTIONS *b) { return std::span<char>(b->szCompile); },
    [](COBOL_OPTIONS *b) { return std::span<char>(b->szProceed); },
    [](COBOL_OPTIONS *b) { return std::span<char>(b->szSemantic); },
    [](COBOL_OPTIONS *b) { return std::span<char>(b->szSyntax); }};

} // namespace

// The group index picks both the title and the choices. Buttons are added in choice order, which
// the page's loops depend on.
MCellPProcessing::SCPRadios::SCPRadios(unsigned long id, IWindow *page, int group)
    : ISetCanvas(id, page, page) {
  setText(textOf(kTitles[group]).c_str());
  setPad(ISize(2, 2));
  for (const Choice &choice : kChoices[group]) {
    // The first button alone starts the keyboard group and takes the tab stop, so Tab enters the
    // group once and the arrow keys move inside it.
    const unsigned long style =
        buttons.empty() ? IControl::tabStop | IControl::group : IControl::noStyle;
    buttons.push_back(std::make_unique<IRadioButton>(choice.id, this, page, IRectangle(), style));
    buttons.back()->setText(textOf(choice.caption).c_str());
  }
}

// groups_ and groupTexts_ keep pointers to members of this object and let the rest of the code
// loop over the five groups. Both lists must follow the table order: optimize, compile, proceed,
// semantic, syntax.
MCellPProcessing::MCellPProcessing(unsigned long id, IWindow *parent)
    : IMultiCellCanvas(id, parent, parent),
      optimizeText_(2464, this, this, IRectangle(), IControl::group), optimize_(2412, this),
      compileText_(2465, this, this, IRectangle(), IControl::group), compile_(2415, this),
      proceedText_(2466, this, this, IRectangle(), IControl::group), proceed_(2426, this),
      semanticText_(2467, this, this, IRectangle(), IControl::group), semantic_(2434, this),
      syntaxText_(2468, this, this, IRectangle(), IControl::group), syntax_(2451, this),
      addext_(2469, this, this, IRectangle(), IControl::tabStop | IControl::group),
      addextText_(2470, this, this, IRectangle(), IControl::group), heading_(2410, this, this),
      textHeading_(2411, this, this), groups_{&optimize_, &compile_, &proceed_, &semantic_,
                                              &syntax_},
      groupTexts_{&optimizeText_, &compileText_, &proceedText_, &semanticText_, &syntaxText_} {
  heading_.setText(textOf(4550).c_str());
  textHeading_.setText(textOf(4552).c_str());
  addext_.setText(textOf(4617).c_str());
  addToCell(&heading_, 2, 3).addToCell(&textHeading_, 8, 3);
  // Each group's top row and the row of its option text.
  constexpr unsigned long rows[groupCount][2] = {{5, 6}, {8, 10}, {12, 14}, {16, 18}, {20, 22}};
  for (int i = 0; i < groupCount; ++i) {
    groupTexts_[i]->setLimit(17).setReadOnly();
    // A group covers four columns and three rows. For i = 1 it fills columns 2 to 5 and rows 8 to
    // 10, and its text goes in column 8, row 10.
    addToCell(groups_[i], 2, rows[i][0], 4, 3).addToCell(groupTexts_[i], 8, rows[i][1]);
  }
  addextText_.setLimit(17).setReadOnly();
  addToCell(&addext_, 2, 24, 5, 1).addToCell(&addextText_, 8, 24);
  setColumnWidth(2, 10).setColumnWidth(3, 10);
  for (unsigned long row : {2, 6, 9, 13, 17, 21})
    setRowHeight(row, 10);
  // This must come after the groups have made their buttons, since handled() collects their
  // addresses.
  for (IWindow *window : handled())
    ISelectHandler::handleEventsFor(window);
  IKeyboardHandler::handleEventsFor(this);
  ICommandHandler::handleEventsFor(this);
}

// Detaches in the reverse of the constructor's order, while the buttons still exist. handled() has
// to return the same windows as it did then.
MCellPProcessing::~MCellPProcessing() {
  ICommandHandler::stopHandlingEventsFor(this);
  IKeyboardHandler::stopHandlingEventsFor(this);
  for (IWindow *window : handled())
    ISelectHandler::stopHandlingEventsFor(window);
}

// The page and its buttons, whose clicks reach the page.
std::vector<IWindow *> MCellPProcessing::handled() {
  // Unlike the radio buttons, the page and the ADDEXT box belong to no group and are listed first.
  std::vector<IWindow *> windows{this, &addext_};
  for (SCPRadios *group : groups_)
    for (auto &button : group->buttons)
      windows.push_back(button.get());
  return windows;
}

// Follows the box's present state, so set the box before calling this.
void MCellPProcessing::showAddext() {
  addextText_.setText(textOf(addext_.isSelected() ? 4618 : 4619).c_str());
}

// A text no button stands for leaves its group as it is.
void MCellPProcessing::RefreshOptions(COBOL_OPTIONS *block) {
  // With "NOCOMPILE(E)" stored, group 1 matches at b = 1: button 2422 is selected and string 4584
  // is shown. The comparison is exact, so the spelling in the table must be that of the stored
  // value.
  for (int i = 0; i < groupCount; ++i) {
    const std::string_view stored = readField(kFields[i](block));
    for (size_t b = 0; b < kChoices[i].size(); ++b)
      if (stored == kChoices[i][b].word) {
        groups_[i]->buttons[b]->select();
        groupTexts_[i]->setText(textOf(kChoices[i][b].fieldText).c_str());
      }
  }
  // Any stored value other than "ADDEXT" clears the box.
  addext_.select(readField(block->szAddext) == "ADDEXT");
  showAddext();
}

// The option texts are stored, not the buttons.
void MCellPProcessing::SaveOptions(COBOL_OPTIONS *block) {
  // The text fields are read-only, so what is stored here was put there by RefreshOptions or
  // selected().
  for (int i = 0; i < groupCount; ++i)
    writeField(kFields[i](block), strippedText(*groupTexts_[i]));
  writeField(block->szAddext, strippedText(addextText_));
}

// Searches the groups for the button by address. The isSelected test keeps an event from a button
// that is not on from replacing the text of the one that is.
bool MCellPProcessing::selected(ISelectEvent &event) {
  for (int i = 0; i < groupCount; ++i)
    for (size_t b = 0; b < kChoices[i].size(); ++b)
      if (event.window() == groups_[i]->buttons[b].get() && groups_[i]->buttons[b]->isSelected())
        groupTexts_[i]->setText(textOf(kChoices[i][b].fieldText).c_str());
  if (event.window() == &addext_)
    showAddext();
  // False lets other handlers see the click as well.
  return false;
}

} // namespace orxvcopt
