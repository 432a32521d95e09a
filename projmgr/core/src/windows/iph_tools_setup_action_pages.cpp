// The Support and Menus pages of the action dialog.
#include "iph_solution.hpp"
#include "iph_tool.hpp"
#include "iph_tools_setup_action.hpp"

#include <iphplat.hpp>
#include <iphtrace.hpp>

#include <idll.hpp>

#include <cctype>
#include <set>

namespace {

// Moves an action's help, options and menu settings between its tool objects, the solution's name
// lists and two dialog pages. On load, a page fills its controls from the dialog's base tool and
// notes starting values in the shared loaded() record, which save() later compares with. The pages
// also read each other: the Support radio buttons switch the Menus page's options box on or off
// and follow the General page's project and file boxes. Loading therefore relies on the order
// General, Support, Menus.
constexpr unsigned long kParametersRadio = 2150, kLibraryRadio = 2151;

IString pageText(unsigned long id) { return IPHToolsSetupWindow::resources()->loadString(id); }

} // namespace

// ---- Support ----

IPHToolsSetupActionSupportPage::IPHToolsSetupActionSupportPage(IWindow *parent, IWindow *owner,
                                                               IPHToolsSetupActionDialog *dialog,
                                                               IPHProject::Ptr project)
    : IPHToolsSetupActionPage(2141, parent, owner, dialog, project),
      helpCmdLabel_(2143, &client_, &client_), topicLabel_(2144, &client_, &client_),
      dllLabel_(2145, &client_, &client_), entryLabel_(2147, &client_, &client_),
      fileParmLabel_(2195, &client_, &client_), projectParmLabel_(2146, &client_, &client_),
      helpGroup_(2148, &client_, &client_), optionsGroup_(2149, &client_, &client_),
      helpCmd_(2152, &client_, &client_), topic_(2153, &client_, &client_),
      library_(kLibraryRadio, &client_, &client_, IRectangle(),
               IControl::tabStop | IControl::group),
      parameters_(kParametersRadio, &client_, &client_), fileParm_(2196, &client_, &client_),
      projectParm_(2155, &client_, &client_), optionsDll_(2154, &client_, &client_),
      entryPoint_(2156, &client_, &client_) {
  helpCmd_.setLimit(1024);
  topic_.setLimit(1024);
  fileParm_.setLimit(100);
  projectParm_.setLimit(100);
  optionsDll_.setLimit(260);
  entryPoint_.setLimit(260);
  // Each pageText() result is a temporary that lives to the end of its statement, so the data()
  // pointer is good for this setText() call and must not be kept.
  helpCmdLabel_.setText(pageText(227).data());
  topicLabel_.setText(pageText(228).data());
  dllLabel_.setText(pageText(229).data());
  entryLabel_.setText(pageText(231).data());
  fileParmLabel_.setText(pageText(268).data());
  projectParmLabel_.setText(pageText(261).data());
  helpGroup_.setText(pageText(232).data());
  optionsGroup_.setText(pageText(233).data());
  parameters_.setText(pageText(234).data());
  library_.setText(pageText(235).data());
  // Cells are given as column, row, then column span and row span. The options group starts at row
  // 10 and spans 14 rows, so it frames rows 10 to 23 and encloses the controls in rows 12 to 22.
  client_.addToCell(&helpCmdLabel_, 4, 4)
      .addToCell(&topicLabel_, 4, 6)
      .addToCell(&dllLabel_, 4, 14)
      .addToCell(&entryLabel_, 4, 16)
      .addToCell(&fileParmLabel_, 4, 22)
      .addToCell(&projectParmLabel_, 4, 20)
      .addToCell(&helpGroup_, 2, 2, 7, 7)
      .addToCell(&optionsGroup_, 2, 10, 7, 14)
      .addToCell(&helpCmd_, 6, 4)
      .addToCell(&topic_, 6, 6)
      .addToCell(&parameters_, 4, 18)
      .addToCell(&library_, 4, 12)
      .addToCell(&fileParm_, 6, 22)
      .addToCell(&projectParm_, 6, 20)
      .addToCell(&optionsDll_, 6, 14)
      .addToCell(&entryPoint_, 6, 16);
}

// Selects a radio button from code and then runs selected() directly, so that the dependent fields
// are switched in the same step. load() and loadDefault() both go through here.
void IPHToolsSetupActionSupportPage::click(unsigned long id) {
  (id == kParametersRadio ? parameters_ : library_).select();
  selected(id);
}

// Keeps the two ways of giving options exclusive by enabling one set of fields and disabling the
// other. Returns true for the two radio buttons and false for other controls.
bool IPHToolsSetupActionSupportPage::selected(unsigned long control) {
  IPHTrace trace("IPHToolsSetupActionSupportPage::selected(IControlEvent&)", 2,
                 "IPHToolsSetupActionSupportPage");
  IPHToolsSetupActionGeneralPage &general = dialog_.generalPage();
  if (control == kParametersRadio) {
    // All four fields are disabled first; then a parameter field comes back only if its kind of
    // action is ticked on the General page. With only the file box ticked, fileParm_ ends enabled
    // and projectParm_ disabled.
    for (IEntryField *field : {&optionsDll_, &entryPoint_, &projectParm_, &fileParm_})
      field->disable();
    projectParm_.enable(general.projectBox().isSelected());
    fileParm_.enable(general.fileBox().isSelected());
    dialog_.menusPage().optionsMenuBox().disable();
    return true;
  }
  if (control == kLibraryRadio) {
    optionsDll_.enable();
    entryPoint_.enable();
    // Disabling leaves the text in place. save() goes by the selected radio button, so leftover
    // text in these fields is not stored.
    projectParm_.disable();
    fileParm_.disable();
    dialog_.menusPage().optionsMenuBox().enable();
    return true;
  }
  return false;
}

// Fills the page from the base tool, or with empty texts when there is none.
void IPHToolsSetupActionSupportPage::load() {
  IPHTrace trace("IPHToolsSetupActionSupportPage::load()", 2, "IPHToolsSetupActionSupportPage");
  const IPHTool *base = dialog_.baseTool();
  helpCmd_.setText(base != nullptr ? base->helpCmd().data() : "");
  topic_.setText(base != nullptr ? base->topic().data() : "");
  // A non-empty parameter string on the base tool decides the mode; a null tool or an empty string
  // falls to the library mode.
  if (base != nullptr && base->parm().length() > 0) {
    click(kParametersRadio);
    // The entry can hold a project tool and a file tool, each with its own parameter string, so
    // these come from the entry and not from the base tool.
    if (const IPHProjectTool *tool = dialog_.entry().projectTool)
      projectParm_.setText(tool->parm().data());
    if (const IPHFileTool *tool = dialog_.entry().fileTool)
      fileParm_.setText(tool->parm().data());
  } else {
    click(kLibraryRadio);
    optionsDll_.setText(base != nullptr ? base->optionsDll().data() : "");
    entryPoint_.setText(base != nullptr ? base->entryPoint().data() : "");
  }
  // The record is taken from the fields after filling, so save() compares like with like. In
  // parameter mode it holds whatever the two library fields contain at this point.
  ActionLoadedValues &loaded = dialog_.loaded();
  loaded.helpCmd = helpCmd_.text();
  loaded.topic = topic_.text();
  loaded.optionsDll = optionsDll_.text();
  loaded.entryPoint = entryPoint_.text();
}

// Puts the standard values in the fields but leaves loaded() alone, so a later save() still sees
// them as changes against what was loaded.
bool IPHToolsSetupActionSupportPage::loadDefault() {
  IPHTrace trace("IPHToolsSetupActionSupportPage::loadDefault()", 2,
                 "IPHToolsSetupActionSupportPage");
  helpCmd_.setText("");
  topic_.setText("");
  click(kLibraryRadio);
  projectParm_.setText("");
  fileParm_.setText("");
  optionsDll_.setText("IPH3OPT");
  entryPoint_.setText("DEFAULT");
  return true;
}

// Writes the page to one tool. A new tool gets every text of the chosen mode; an existing one gets
// a help or library text only if it differs from the loaded one, so untouched fields leave the
// tool's own value as it was.
bool IPHToolsSetupActionSupportPage::save(IPHTool *tool, bool isNew) {
  IPHTrace trace("IPHToolsSetupActionSupportPage::save(IPHTool*,IBase::Boolean)", 2,
                 "IPHToolsSetupActionSupportPage");
  const ActionLoadedValues &loaded = dialog_.loaded();
  if (isNew || helpCmd_.text() != loaded.helpCmd.str())
    tool->setHelpCmd(helpCmd_.text());
  if (isNew || topic_.text() != loaded.topic.str())
    tool->setTopic(topic_.text());
  if (parameters_.isSelected()) {
    // The tool's type picks the field. The comparison below uses the tool's own string, because
    // loaded() keeps no parameter text.
    const std::string text =
        tool->type() == IPHTool::projectTool ? projectParm_.text() : fileParm_.text();
    if (isNew || text != tool->parm().str())
      tool->setParm(text);
    // Clearing the other mode's values matters on the next load(), which tells the modes apart by
    // whether the parameter string is empty.
    tool->setOptionsDll("");
    tool->setEntryPoint("");
  } else {
    if (isNew || optionsDll_.text() != loaded.optionsDll.str())
      tool->setOptionsDll(optionsDll_.text());
    if (isNew || entryPoint_.text() != loaded.entryPoint.str())
      tool->setEntryPoint(entryPoint_.text());
    tool->setParm("");
  }
  return true;
}

// ---- Menus ----

IPHToolsSetupActionMenusPage::IPHToolsSetupActionMenusPage(IWindow *parent, IWindow *owner,
                                                           IPHToolsSetupActionDialog *dialog,
                                                           IPHProject::Ptr project)
    : IPHToolsSetupActionPage(2157, parent, owner, dialog, project),
      acceleratorLabel_(2159, &client_, &client_), usedLabel_(2160, &client_, &client_),
      projectMenu_(2161, &client_, &client_, IRectangle(), IControl::tabStop | IControl::group),
      optionsMenu_(2162, &client_, &client_), toolBar_(2163, &client_, &client_),
      accelerator_(2165, &client_, &client_), usedField_(2166, &client_, &client_),
      menusGroup_(2167, &client_, &client_), keysGroup_(2168, &client_, &client_) {
  // An accelerator is one character; characterKeyPress() replaces the whole text each time.
  accelerator_.setLimit(1);
  acceleratorLabel_.setText(pageText(236).data());
  usedLabel_.setText(pageText(237).data());
  projectMenu_.setText(pageText(238).data());
  optionsMenu_.setText(pageText(239).data());
  toolBar_.setText(pageText(240).data());
  menusGroup_.setText(pageText(242).data());
  keysGroup_.setText(pageText(243).data());
  client_.addToCell(&acceleratorLabel_, 4, 12)
      .addToCell(&usedLabel_, 4, 14)
      .addToCell(&projectMenu_, 4, 4, 3, 1)
      .addToCell(&optionsMenu_, 4, 5, 3, 1)
      .addToCell(&toolBar_, 4, 6, 3, 1)
      .addToCell(&accelerator_, 6, 12)
      .addToCell(&usedField_, 6, 14)
      .addToCell(&menusGroup_, 2, 2, 7, 7)
      .addToCell(&keysGroup_, 2, 10, 7, 7);
  // The page is itself the keyboard handler of this field; the destructor must detach it while the
  // field still exists.
  IKeyboardHandler::handleEventsFor(&accelerator_);
}

IPHToolsSetupActionMenusPage::~IPHToolsSetupActionMenusPage() {
  IKeyboardHandler::stopHandlingEventsFor(&accelerator_);
}

// Derives the three boxes from the solution's lists, since the tool does not hold them, and
// collects the keys taken by other actions.
void IPHToolsSetupActionMenusPage::load() {
  IPHTrace trace("IPHToolsSetupActionMenusPage::load()", 2, "IPHToolsSetupActionMenusPage");
  const IPHTool *base = dialog_.baseTool();
  IPHSolutionConfig &solution = *project_->solution();
  const std::string name = base != nullptr ? base->name().str() : std::string();
  projectMenu_.select(false);
  optionsMenu_.select(false);
  toolBar_.select(false);
  if (!name.empty() && iphnames::contains(solution.projectMenuTools().str(), name))
    projectMenu_.select();
  // The options menu entry applies in library mode only, so the Support page's radio button must
  // already be set here.
  if (dialog_.supportPage().libraryRadio().isSelected()) {
    optionsMenu_.enable();
    if (!name.empty() && iphnames::contains(solution.optionMenuTools().str(), name))
      optionsMenu_.select();
  } else {
    optionsMenu_.disable();
  }
  for (const ToolBarDesc &desc : solution.getToolBarDesc())
    if (!name.empty() && desc.tool.str() == name) {
      toolBar_.select();
      break;
    }
  // A new action starts without a key even if it is based on an existing tool, so that tool's key
  // then counts as used.
  std::string key;
  if (dialog_.owner().openMode() != IPHToolsSetupWindow::openForNew && base != nullptr)
    key = std::string(1, base->accelerator());
  accelerator_.setText(key.c_str());
  std::set<char> used;
  // Blank and null both mean no key. The action's own key is skipped so that it can be typed
  // again: with key C and tools using B, C and blank, only B is noted.
  const auto note = [&](const IPHTool &tool) {
    if (tool.accelerator() != ' ' && tool.accelerator() != '\0' &&
        std::string(1, tool.accelerator()) != key)
      used.insert(tool.accelerator());
  };
  if (const IPHToolSet *set = solution.toolSet()) {
    for (const auto &tool : set->fileTools())
      note(*tool);
    for (const auto &tool : set->projectTools())
      note(*tool);
  }
  // The set has already removed duplicates and sorted the keys, so the field shows each key once.
  used_.assign(used.begin(), used.end());
  usedField_.setText(used_.c_str());
  ActionLoadedValues &loaded = dialog_.loaded();
  loaded.projectMenu = projectMenu_.isSelected() ? 1 : 0;
  loaded.optionsMenu = optionsMenu_.isSelected() ? 1 : 0;
  loaded.toolBar = toolBar_.isSelected() ? 1 : 0;
}

// Clears the recorded flags along with the boxes, so save() finds no earlier entry to remove. The
// accelerator is not touched.
bool IPHToolsSetupActionMenusPage::loadDefault() {
  IPHTrace trace("IPHToolsSetupActionMenusPage::loadDefault()", 2, "IPHToolsSetupActionMenusPage");
  for (ICheckBox *box : {&projectMenu_, &optionsMenu_, &toolBar_})
    box->select(false);
  ActionLoadedValues &loaded = dialog_.loaded();
  loaded.projectMenu = loaded.optionsMenu = loaded.toolBar = 0;
  return true;
}

// Handles typing in the accelerator field itself: the key is put in as upper case and true is
// returned, so the field does not insert it a second time. Keys that are not characters return
// false and keep their normal handling.
bool IPHToolsSetupActionMenusPage::characterKeyPress(IKeyboardEvent &event) {
  IPHTrace trace("IPHToolsSetupActionMenusPage::characterKeyPress(IKeyboardEvent&)", 2,
                 "IPHToolsSetupActionMenusPage");
  if (!event.isCharacter())
    return false;
  // toupper() is defined only for unsigned char values and EOF, so a negative char has to be
  // converted first.
  const auto character = static_cast<unsigned char>(event.character());
  const char key = static_cast<char>(std::toupper(character));
  accelerator_.setText(std::string(1, key).c_str());
  // With used_ holding "BL", typing b gives B, which is found, so the field beeps and is emptied.
  // Characters above 0x7F are refused in the same way.
  if (used_.find(key) != std::string::npos || character > 0x7F) {
    IphBeep(500, 150);
    accelerator_.setText("");
    return true;
  }
  // The field holds the key already.
  return true;
}

// Updates the solution's lists for one tool. Adding uses the name now in the General page's field,
// while removing uses the name the tool carries.
bool IPHToolsSetupActionMenusPage::save(IPHTool *tool) {
  IPHTrace trace("IPHToolsSetupActionMenusPage::save(IPHTool*)", 2, "IPHToolsSetupActionMenusPage");
  IPHSolutionConfig &solution = *project_->solution();
  const ActionLoadedValues &loaded = dialog_.loaded();
  const std::string name = IString::stripBlanks(dialog_.generalPage().nameField().text()).str();
  const std::string entry = name + ";";
  const bool project = tool->type() == IPHTool::projectTool;
  if (project) {
    // An entry carries its separator at its end only, so the list it is appended to has to be
    // terminated already.
    std::string list = iphnames::terminated(solution.projectMenuTools().str());
    if (projectMenu_.isSelected()) {
      // An entry already present is not added again, so repeated saves do not lengthen the list.
      if (!iphnames::contains(list, entry))
        solution.setProjectMenuTools(list + entry);
    } else if (loaded.projectMenu != 0) {
      solution.setProjectMenuTools(iphnames::removeFirst(list, tool->name().str() + ";"));
    }
    if (toolBar_.isSelected())
      solution.addToolBarDesc(*tool);
    else if (loaded.toolBar != 0)
      solution.delToolBarDesc(tool->name());
  }
  std::string options = iphnames::terminated(solution.optionMenuTools().str());
  if (optionsMenu_.isSelected()) {
    // This list stores pairs of name and kind: a project action Build is appended as
    // "Build;project;", and the removal below takes out the same pair.
    if (!iphnames::contains(options, entry))
      solution.setOptionMenuTools(options + entry + (project ? "project;" : "file;"));
  } else if (loaded.optionsMenu != 0) {
    solution.setOptionMenuTools(
        iphnames::removeFirst(options, tool->name().str() + (project ? ";project;" : ";file;")));
  }
  const std::string key = accelerator_.text();
  // An empty field is stored as a blank, which load() treats as no key.
  const char c = key.empty() ? ' ' : key[0];
  if (c != loaded.accelerator)
    tool->setAccelerator(c);
  return true;
}
