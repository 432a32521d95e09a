// The Syntax page.
#include "page_syntax.hpp"
#include "ph_act_options_util.hpp"

#include <options_common.hpp>

#include <windows.h>

#include <string>
#include <vector>

namespace orxvcopt {

using orxvopt::fieldText;
using orxvopt::putText;
using orxvopt::stripped;

namespace {

// Fetches the texts for a spin button in the order of the numbers given, which becomes the order
// of its list.
std::vector<std::string> items(std::initializer_list<unsigned long> numbers) {
  std::vector<std::string> texts;
  for (unsigned long number : numbers)
    texts.push_back(textOf(number));
  return texts;
}

} // namespace

// Sets up the controls and then two routes for changes. A spin button that stops reaches
// spinEnded(), which rebuilds the LANGLVL and LIMITS texts. A key typed in currency_ is turned
// into a command that rebuilds the CURRENCY text. include_ and incafter_ have no option text
// beside them and are simply read by SaveOptions().
MCellPSyntax::MCellPSyntax(unsigned long id, IWindow *parent)
    : IMultiCellCanvas(id, parent, parent), heading_(1210, this, this),
      textHeading_(1211, this, this), currencyLabel_(1220, this, this), currency_(1221, this, this),
      unused_(1222, this, this), currencyText_(1223, this, this, IRectangle(), IControl::group),
      includeLabel_(1230, this, this),
      include_(1231, this, this, IRectangle(), IControl::tabStop | IControl::group),
      incafterLabel_(1236, this, this),
      incafter_(1237, this, this, IRectangle(), IControl::tabStop | IControl::group),
      langlvl_(1240, this, this), langlvlHeading_(1274, this, this),
      extensionLabel_(1270, this, this), levelLabel_(1271, this, this),
      extension_(1272, this, this), level_(1273, this, this),
      langlvlText_(1246, this, this, IRectangle(), IControl::group), limits_(1260, this, this),
      limitsHeading_(1275, this, this), fixeddecLabel_(1269, this, this),
      fixedbinLabel_(1287, this, this), extnameLabel_(1268, this, this),
      nameLabel_(1282, this, this), fixeddec_(1277, this, this), fixedbin_(1286, this, this),
      extname_(1276, this, this), name_(1281, this, this),
      limitsText_(1261, this, this, IRectangle(), IControl::group) {
  // Text numbers and control ids are separate ranges that overlap: 1272 is the text of
  // fixeddecLabel_ here and the control id of extension_ above.
  const std::pair<IStaticText *, unsigned long> labels[] = {
      {&heading_, 1250},        {&textHeading_, 1252},   {&currencyLabel_, 1254},
      {&includeLabel_, 1256},   {&incafterLabel_, 1257}, {&langlvlHeading_, 1290},
      {&extensionLabel_, 1288}, {&levelLabel_, 1289},    {&limitsHeading_, 1291},
      {&fixeddecLabel_, 1272},  {&fixedbinLabel_, 1296}, {&extnameLabel_, 1271},
      {&nameLabel_, 1292}};
  for (const auto &[label, number] : labels) {
    label->setText(textOf(number).c_str());
    label->setBackgroundColor(pageColor());
  }
  currency_.setLimit(1);
  currencyText_.setLimit(17).setReadOnly();
  include_.setLimit(100);
  incafter_.setLimit(100);
  // Leaves room for both spin buttons at their limits: 8 characters for the opening, 11 for the
  // level, a comma, 8 for the extension and the closing parenthesis make 29.
  langlvlText_.setLimit(37).setReadOnly();
  limitsText_.setLimit(57).setReadOnly();
  extension_.setItems(items({1262, 1263, 1261})).setLimit(8);
  level_.setItems(items({1259, 1260})).setLimit(11);
  extname_.setItems(items({1273, 1274, 1275})).setLimit(8);
  fixeddec_.setItems(items({1276, 1277, 1278})).setLimit(8);
  name_.setItems(items({1293, 1294, 1295})).setLimit(8);
  fixedbin_.setItems(items({1297, 1298})).setLimit(8);
  // Read-only spin buttons can be stepped but not typed into, so the user can choose only from the
  // lists above.
  for (ITextSpinButton *spin : {&extension_, &level_, &extname_, &fixeddec_, &name_, &fixedbin_})
    spin->setReadOnly();

  addToCell(&heading_, 2, 3).addToCell(&textHeading_, 8, 3);
  addToCell(&currencyLabel_, 2, 5).addToCell(&currency_, 3, 5).addToCell(&currencyText_, 8, 5);
  addToCell(&includeLabel_, 2, 7, 5, 1).addToCell(&include_, 8, 7);
  addToCell(&incafterLabel_, 2, 9, 2, 1).addToCell(&incafter_, 8, 9);
  addToCell(&langlvlHeading_, 2, 11);
  addToCell(&extensionLabel_, 2, 12).addToCell(&extension_, 4, 12);
  addToCell(&levelLabel_, 2, 13).addToCell(&level_, 4, 13).addToCell(&langlvlText_, 8, 13);
  addToCell(&limitsHeading_, 2, 15);
  addToCell(&fixeddecLabel_, 2, 16).addToCell(&fixeddec_, 4, 16);
  addToCell(&fixedbinLabel_, 2, 17).addToCell(&fixedbin_, 4, 17);
  addToCell(&extnameLabel_, 2, 18).addToCell(&extname_, 4, 18);
  addToCell(&nameLabel_, 2, 19).addToCell(&name_, 4, 19).addToCell(&limitsText_, 8, 19);
  setColumnWidth(2, 10).setColumnWidth(3, 10);
  for (unsigned long row : {2, 4, 6, 8, 10, 21, 12, 13, 15, 16, 17, 18, 19})
    setRowHeight(row, 10);
  // An empty row that keeps the LANGLVL rows apart from the LIMITS rows.
  setRowHeight(14, defaultCell().height());
  // True marks the row as expandable, so it takes up the height left over when the page is taller
  // than its contents.
  setRowHeight(20, defaultCell().height(), true);

  ISelectHandler::handleEventsFor(this);
  for (ITextSpinButton *spin : {&extension_, &level_, &extname_, &fixeddec_, &name_, &fixedbin_})
    ISpinHandler::handleEventsFor(spin);
  // Keys are watched on currency_ but commands on currencyText_, because postCurrency() sends its
  // command to the field whose text is to change.
  IKeyboardHandler::handleEventsFor(&currency_);
  ICommandHandler::handleEventsFor(&currencyText_);
}

// Undoes the attachments in reverse order while the controls still exist; the list of spin buttons
// has to match the one in the constructor.
MCellPSyntax::~MCellPSyntax() {
  ICommandHandler::stopHandlingEventsFor(&currencyText_);
  IKeyboardHandler::stopHandlingEventsFor(&currency_);
  for (ITextSpinButton *spin : {&extension_, &level_, &extname_, &fixeddec_, &name_, &fixedbin_})
    ISpinHandler::stopHandlingEventsFor(spin);
  ISelectHandler::stopHandlingEventsFor(this);
}

// Finds an entry field by its control id. An id outside the list gives currency_, so the caller
// cannot tell a wrong id from the result.
IEntryField &MCellPSyntax::field(unsigned long id) {
  for (IEntryField *field :
       {&currency_, &currencyText_, &include_, &incafter_, &langlvlText_, &limitsText_})
    if (field->id() == id)
      return *field;
  return currency_;
}

// The same lookup for the six spin buttons, with extension_ as the fallback.
ITextSpinButton &MCellPSyntax::spin(unsigned long id) {
  for (ITextSpinButton *spin : {&extension_, &level_, &extname_, &fixeddec_, &name_, &fixedbin_})
    if (spin->id() == id)
      return *spin;
  return extension_;
}

// The level comes first, in the parameters as in the text. Both have the same type, so the
// compiler would not notice a swap.
void MCellPSyntax::showLanglvl(std::string_view level, std::string_view extension) {
  langlvlText_.setText(
      ("LANGLVL(" + std::string(level) + "," + std::string(extension) + ")").c_str());
}

// The parameters follow the order of the text, not that of the rows on the page: A, B, C and D
// give LIMITS(EXTNAME(A),FIXEDDEC(B),NAME(C),FIXEDBIN(D)).
void MCellPSyntax::showLimits(std::string_view extname, std::string_view fixeddec,
                              std::string_view name, std::string_view fixedbin) {
  limitsText_.setText(("LIMITS(EXTNAME(" + std::string(extname) + "),FIXEDDEC(" +
                       std::string(fixeddec) + "),NAME(" + std::string(name) + "),FIXEDBIN(" +
                       std::string(fixedbin) + "))")
                          .c_str());
}

void MCellPSyntax::RefreshOptions(COBOL_OPTIONS *block) {
  currency_.setText(std::string(fieldText(block->szCurrency)).c_str());
  // Built from currency_, so that field has to be set first. A refresh leaves a blank before the
  // parenthesis, as in CURRENCY ('$'); a key press later rebuilds the text without it.
  currencyText_.setText(("CURRENCY ('" + std::string(stripped(currency_.text())) + "')").c_str());
  include_.setText(std::string(fieldText(block->szInclude)).c_str());
  incafter_.setText(std::string(fieldText(block->szIncafter)).c_str());
  currency_.enable();
  spinToValue(level_, fieldText(block->szLanglvlptf));
  spinToValue(extension_, fieldText(block->szLanglvlext));
  // Shows the stored values instead of reading the spin buttons back, so a value missing from a
  // button's list still appears in the text. The LIMITS text below works the same way.
  showLanglvl(fieldText(block->szLanglvlptf), fieldText(block->szLanglvlext));
  spinToValue(fixeddec_, fieldText(block->szLimitsfix));
  spinToValue(extname_, fieldText(block->szLimitsext));
  spinToValue(name_, fieldText(block->szLimitsname));
  spinToValue(fixedbin_, fieldText(block->szLimitsbin));
  showLimits(fieldText(block->szLimitsext), fieldText(block->szLimitsfix),
             fieldText(block->szLimitsname), fieldText(block->szLimitsbin));
}

void MCellPSyntax::SaveOptions(COBOL_OPTIONS *block) {
  // Set on each save, even if no value has changed.
  block->bSyntaxSaved = 1;
  putText(block->szCurrency, stripped(currency_.text()));
  putText(block->szInclude, stripped(include_.text()));
  putText(block->szIncafter, stripped(incafter_.text()));
  // The lists may hold their texts in mixed case; the block gets the spin values in upper case.
  putText(block->szLanglvlext, orxvopt::upperCase(strippedText(extension_)));
  putText(block->szLanglvlptf, orxvopt::upperCase(strippedText(level_)));
  putText(block->szLimitsext, orxvopt::upperCase(strippedText(extname_)));
  putText(block->szLimitsfix, orxvopt::upperCase(strippedText(fixeddec_)));
  putText(block->szLimitsbin, orxvopt::upperCase(strippedText(fixedbin_)));
  putText(block->szLimitsname, orxvopt::upperCase(strippedText(name_)));
}

bool MCellPSyntax::selected(ISelectEvent &) { return false; }

// One handler serves all six spin buttons and rebuilds both texts, whichever button stopped.
bool MCellPSyntax::spinEnded(IEvent &event) {
  std::string level = strippedText(level_), extension = strippedText(extension_);
  // Only the half just changed is put into upper case. The other half and the LIMITS values appear
  // as their buttons show them; this affects the display alone, since SaveOptions() converts all
  // six.
  if (event.window() == &level_)
    level = orxvopt::upperCase(level);
  if (event.window() == &extension_)
    extension = orxvopt::upperCase(extension);
  showLanglvl(level, extension);
  showLimits(strippedText(extname_), strippedText(fixeddec_), strippedText(name_),
             strippedText(fixedbin_));
  return false;
}

// Handles the command from postCurrency(), by which time currency_ holds the new character. False
// passes this and other commands on.
bool MCellPSyntax::command(ICommandEvent &event) {
  if (event.commandId() == currencyCommand)
    currencyText_.setText(("CURRENCY('" + std::string(stripped(currency_.text())) + "')").c_str());
  return false;
}

// Posted, not run at once, because the key handlers are called before currency_ has taken the key
// and would still read the old character.
void MCellPSyntax::postCurrency() { currencyText_.postEvent(WM_COMMAND, currencyCommand, 0); }

bool MCellPSyntax::characterKeyPress(IKeyboardEvent &) {
  postCurrency();
  // False lets the key go on to currency_, which would not change otherwise.
  return false;
}

// Needed for keys such as Delete, which change the field without producing a character. Keys that
// change nothing, such as the arrows, only rebuild the text from the same value.
bool MCellPSyntax::virtualKeyPress(IKeyboardEvent &) {
  postCurrency();
  return false;
}

} // namespace orxvcopt
