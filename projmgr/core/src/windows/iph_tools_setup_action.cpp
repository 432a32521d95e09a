// The action dialog, its page base, and the General and Types pages.
#include "iph_tools_setup_action.hpp"
#include "iph_menu_cfg.hpp"
#include "iph_solution.hpp"
#include "iph_tool.hpp"
#include "iph_types.hpp"
#include "iphmsg.hpp"

#include <iphexcpt.hpp>
#include <iphfsys.hpp>
#include <iphplat.hpp>
#include <iphshow.hpp>
#include <iphtrace.hpp>

#include <icolor.hpp>
#include <idll.hpp>

#include <windows.h>

namespace {

constexpr const char *kToolsSetupActionComponent = "IPHToolsSetupActionDialog";
// These ids are the cases of command(). They must stay equal to the ids the buttons are created
// with.
constexpr unsigned long kSave = 2105, kUndoAll = 2106, kDefaultAll = 2107, kActionHelp = 2108;
// The page base gives its two buttons these same numbers on each page, so the id alone does not
// tell which page is meant; topPage() settles that.
constexpr unsigned long kPageUndo = 2170, kPageDefault = 2171;
constexpr unsigned long kFileBox = 2118, kProjectBox = 2119;

IString actionText(unsigned long id) { return IPHToolsSetupWindow::resources()->loadString(id); }

// Shows a message from the dialog's own resources. The insert stays null for messages that take no
// name.
void refuse(IWindow *owner, unsigned long message, const char *insert = nullptr) {
  IPHToolsSetupWindow::showError(
      owner, IPHMessageText(message, *IPHToolsSetupWindow::resources(), insert).data());
}

IString strippedEntry(const std::string &text) { return IString::stripBlanks(text); }

// Splits a ";" list of names, stopping at the first empty piece.
std::vector<std::string> pieces(const std::string &list) {
  // "a;b;" and "a;b" both give a and b, since a missing last ";" is replaced by the end of the
  // text. "a;;b" gives only a.
  std::vector<std::string> result;
  size_t from = 0;
  while (from < list.size()) {
    const size_t end = std::min(list.find(';', from), list.size());
    if (end == from)
      break;
    result.push_back(list.substr(from, end - from));
    from = end + 1;
  }
  return result;
}

} // namespace

// ---- Page base ----

IPHToolsSetupActionPage::IPHToolsSetupActionPage(unsigned long id, IWindow *parent, IWindow *owner,
                                                 IPHToolsSetupActionDialog *dialog,
                                                 IPHProject::Ptr project)
    : IMultiCellCanvas(id, parent, owner), dialog_(*dialog), project_(project),
      client_(id + 1, this, this), column_(2169, this, this), undo_(2170, &column_, &column_),
      default_(2171, &column_, &column_) {
  // The client canvas takes the page id plus one, so a derived page must leave that number free:
  // page 2111 uses 2112 for it and starts its own controls at 2113.
  IPHTrace trace("IPHToolsSetupActionPage::IPHToolsSetupActionPage(unsigned long,IWindow*,"
                 "IWindow*,IPHToolsSetupActionDialog*,IPHProject::Ptr)",
                 2, "IPHToolsSetupActionPage");
  addToCell(&column_, 3, 2);
  setRowHeight(1, 1, true).setRowHeight(2, 1, false);
  setColumnWidth(2, 1, true).setColumnWidth(4, 10, false);
  undo_.setText(actionText(207).data());
  default_.setText(actionText(208).data());
  addToCell(&client_, 1, 1, 1, 2);
}

// ---- General ----

IPHToolsSetupActionGeneralPage::IPHToolsSetupActionGeneralPage(IWindow *parent, IWindow *owner,
                                                               IPHToolsSetupActionDialog *dialog,
                                                               IPHProject::Ptr project)
    : IPHToolsSetupActionPage(2111, parent, owner, dialog, project),
      nameLabel_(2113, &client_, &client_), programLabel_(2114, &client_, &client_),
      name_(2115, &client_, &client_), program_(2116, &client_, &client_),
      monitored_(2117, &client_, &client_), file_(kFileBox, &client_, &client_),
      projectBox_(kProjectBox, &client_, &client_), compile_(2120, &client_, &client_),
      run_(2121, &client_, &client_), scope_(2122, &client_, &client_),
      build_(2123, &client_, &client_) {
  name_.setLimit(100);
  program_.setLimit(260);
  nameLabel_.setText(actionText(210).data());
  programLabel_.setText(actionText(211).data());
  monitored_.setText(actionText(214).data());
  file_.setText(actionText(215).data());
  projectBox_.setText(actionText(216).data());
  compile_.setText(actionText(217).data());
  run_.setText(actionText(212).data());
  scope_.setText(actionText(213).data());
  build_.setText(actionText(218).data());
  // The numbers are column, row, column span and row span. run_, scope_ and build_ cover rows 6 to
  // 10, 12 to 16 and 18 to 22, and so enclose the check boxes in rows 8, 14 and 20. Moving a check
  // box means moving its frame too.
  client_.addToCell(&nameLabel_, 2, 2, 2, 1)
      .addToCell(&programLabel_, 2, 4, 2, 1)
      .addToCell(&name_, 5, 2, 3, 1)
      .addToCell(&program_, 5, 4, 3, 1)
      .addToCell(&monitored_, 3, 8)
      .addToCell(&file_, 3, 14)
      .addToCell(&projectBox_, 5, 14)
      .addToCell(&compile_, 3, 20)
      .addToCell(&run_, 2, 6, 6, 5)
      .addToCell(&scope_, 2, 12, 6, 5)
      .addToCell(&build_, 2, 18, 6, 5);
}

// Runs selected() directly after setting the box, so the controls on the other pages follow a
// state set by code as they follow one set by the user.
void IPHToolsSetupActionGeneralPage::click(ICheckBox &box, bool state) {
  box.select(state);
  selected(box.id());
}

// Fills the page from the entry's base tool, the file tool if there is one, otherwise the project
// tool. With neither, the fields are empty and both scope boxes are off. It reaches into the Menus
// and Types pages, so all pages must exist before it is called.
void IPHToolsSetupActionGeneralPage::load() {
  IPHTrace trace("IPHToolsSetupActionGeneralPage::load()", 2, "IPHToolsSetupActionGeneralPage");
  const IPHTool *base = dialog_.baseTool();
  name_.setText(base != nullptr ? base->title().data() : "");
  program_.setText(base != nullptr ? base->program().data() : "");
  // Both boxes are cleared without selected(). Just the scopes the entry really has go through
  // click(), which also reloads the Types page when there is a file tool.
  file_.select(false);
  projectBox_.select(false);
  // Must come before the clicks: click() on the project box enables the tool bar box again for an
  // entry with a project tool.
  dialog_.menusPage().toolBarBox().disable();
  if (dialog_.entry().fileTool != nullptr)
    click(file_, true);
  if (dialog_.entry().projectTool != nullptr)
    click(projectBox_, true);
  monitored_.select(base != nullptr && base->runMode() == IPHTool::monitored);
  // The box is not stored in the tool. It shows whether the tool's name is in the solution's list
  // of compile tools.
  compile_.select(base != nullptr && iphnames::contains(project_->solution()->compileTools().str(),
                                                        base->name().str()));
  // Kept for loadDefault(), which puts this title back instead of emptying the name.
  dialog_.loaded().title = name_.text();
}

// The defaults describe a file action with the loaded title and no program. save() refuses an
// empty program, so the user has to enter one first.
bool IPHToolsSetupActionGeneralPage::loadDefault() {
  IPHTrace trace("IPHToolsSetupActionGeneralPage::loadDefault()", 2,
                 "IPHToolsSetupActionGeneralPage");
  name_.setText(dialog_.loaded().title.data());
  program_.setText("");
  monitored_.select(false);
  click(projectBox_, false);
  // Switching the file box on reloads the Types page from the entry. A caller that also wants the
  // Types defaults must set them after this call.
  click(file_, true);
  compile_.select(false);
  return true;
}

// Brings the other pages in line with one of the two scope boxes, reading the box's present state.
// Returns false for any other control, which it leaves alone.
bool IPHToolsSetupActionGeneralPage::selected(unsigned long control) {
  IPHTrace trace("IPHToolsSetupActionGeneralPage::selected(IControlEvent&)", 2,
                 "IPHToolsSetupActionGeneralPage");
  if (control == kProjectBox) {
    const bool on = projectBox_.isSelected();
    dialog_.supportPage().projectParameters().enable(on);
    dialog_.menusPage().toolBarBox().enable(on);
    dialog_.menusPage().projectMenuBox().enable(on);
    return true;
  }
  if (control == kFileBox) {
    const bool on = file_.isSelected();
    dialog_.supportPage().fileParameters().enable(on);
    if (on) {
      // load() disables the Types page when the entry has no file tool yet. enablePage() has to
      // follow it, or the types of a newly chosen file scope could not be entered.
      dialog_.typesPage().load();
      dialog_.typesPage().enablePage();
    } else {
      dialog_.typesPage().disablePage();
    }
    return true;
  }
  return false;
}

// Copies this page's fields into the tool and marks the solution as changed only where a value
// differs. With isNew the name and program are written without comparing. The caller must already
// have checked the fields, and for a rename must have called updateToolName() first.
void IPHToolsSetupActionGeneralPage::setBaseTool(IPHTool *tool, bool isNew) {
  IPHTrace trace("IPHToolsSetupActionGeneralPage::setBaseTool(IPHTool*,IBase::Boolean)", 2,
                 "IPHToolsSetupActionGeneralPage");
  IPHToolsSetupWindow &owner = dialog_.owner();
  const IString name = strippedEntry(name_.text());
  const IString program = strippedEntry(program_.text());
  // A rename sets name and title together, so the title follows the name typed here.
  if (isNew || name != tool->name()) {
    tool->setName(name);
    tool->setTitle(name);
    tool->setEnvironment(true);
    owner.setSolutionChanged(true);
  }
  if (isNew || program != tool->program()) {
    tool->setProgram(program);
    owner.setSolutionChanged(true);
  }
  // The run mode is written only when the box and the tool disagree. With the box off, just a
  // monitored tool is moved to window mode; one with another mode keeps it.
  if (monitored_.isSelected() && tool->runMode() != IPHTool::monitored) {
    tool->setRunMode(IPHTool::monitored);
    owner.setSolutionChanged(true);
  } else if (!monitored_.isSelected() && tool->runMode() == IPHTool::monitored) {
    tool->setRunMode(IPHTool::window);
    owner.setSolutionChanged(true);
  }
  IPHSolutionConfig &solution = *project_->solution();
  // The name is looked up first because a new action with both scopes comes through here twice,
  // once for each tool. The second pass finds the name already listed.
  if (owner.openMode() == IPHToolsSetupWindow::openForNew && compile_.isSelected() &&
      !iphnames::contains(solution.compileTools().str(), tool->name().str())) {
    std::string list = solution.compileTools().str();
    // Trailing separators are dropped so that exactly one stands before the new name: "A;B;;" and
    // C give "A;B;C", and an empty list gives "C".
    while (!list.empty() && list.back() == ';')
      list.pop_back();
    if (!list.empty())
      list += ';';
    solution.setCompileTools(list + tool->name().str());
    owner.setSolutionChanged(true);
  }
}

// Carries a new name into the solution's lists, which refer to tools by name. The tool itself is
// not changed here; setBaseTool() does that afterwards. It must still have its old name on entry,
// since that is what the lists are searched for.
void IPHToolsSetupActionGeneralPage::updateToolName(const IString &newName, IPHTool *tool) {
  IPHTrace trace("IPHToolsSetupActionGeneralPage::updateToolName(const IString&,IPHTool*)", 2,
                 "IPHToolsSetupActionGeneralPage");
  IPHSolutionConfig &solution = *project_->solution();
  const std::string old = tool->name().str();
  const std::string oldEntry = old + ";", newEntry = newName.str() + ";";
  // Names are matched together with their ";", so the list is terminated first to let its last
  // name match as well. A list without the old name is not stored again.
  const auto rename = [&](const IString &current, auto store) {
    std::string list = current.str();
    list = list.empty() ? ";" : iphnames::terminated(list);
    if (iphnames::contains(list, oldEntry))
      store(IString(iphnames::replaceAll(list, oldEntry, newEntry)));
  };
  // The tool bar descriptions and the project menu list are updated for a project tool only, the
  // compile and option menu lists for both kinds.
  if (tool->type() == IPHTool::projectTool) {
    for (ToolBarDesc &desc : solution.getToolBarDesc())
      if (desc.tool == old) {
        desc.tool = newName;
        break;
      }
    rename(solution.projectMenuTools(),
           [&](const IString &list) { solution.setProjectMenuTools(list); });
  }
  rename(solution.compileTools(), [&](const IString &list) { solution.setCompileTools(list); });
  rename(solution.optionMenuTools(),
         [&](const IString &list) { solution.setOptionMenuTools(list); });
}

// Saves the whole dialog, not just this page. The fields here are checked first, and each refusal
// shows a message and returns false, which keeps the dialog open. Then each chosen scope is saved
// by passing its tool through this page, the Support and Menus pages and, for a file tool, the
// Types page. An action with both scopes is two tools of the same name.
bool IPHToolsSetupActionGeneralPage::save() {
  IPHTrace trace("IPHToolsSetupActionGeneralPage::save()", 2, "IPHToolsSetupActionGeneralPage");
  IPHToolsSetupWindow &owner = dialog_.owner();
  // Cleared first so that the flag afterwards speaks for this save and not for an earlier attempt.
  owner.setSolutionChanged(false);
  IPHToolsSetupToolEntry &entry = dialog_.entry();
  IPHSolutionConfig &solution = *project_->solution();
  IPHToolSet &set = *solution.toolSet();
  const IString name = strippedEntry(name_.text());
  const auto toGeneral = [&] { dialog_.notebook().turnToPage(pageHandle()); };
  // These two names are refused for new and existing actions alike.
  if (name == "Compile" || name == "Link") {
    refuse(&dialog_, 16438, name.data());
    return false;
  }
  // Blanks were stripped above, so a name of blanks alone counts as empty.
  if (name.length() == 0) {
    refuse(&dialog_, 16439, name.data());
    toGeneral();
    name_.setFocus();
    return false;
  }
  const IString program = strippedEntry(program_.text());
  if (program.length() == 0) {
    refuse(&dialog_, 16440, name.data());
    toGeneral();
    program_.setFocus();
    return false;
  }
  // At least one scope is needed, because without one there would be no tool to hold the settings.
  if (!file_.isSelected() && !projectBox_.isSelected()) {
    refuse(&dialog_, 16437, name.data());
    toGeneral();
    file_.setFocus();
    return false;
  }
  IString full;
  char path[] = "PATH";
  // Any result but 0 counts as "program not found". The full name is used for this check only; the
  // tool keeps the program as it was typed.
  if (IphGetFullName(program, full, path) != 0) {
    refuse(&dialog_, 16405, program.data());
    toGeneral();
    program_.setFocus();
    program_.selectAll();
    return false;
  }
  IPHToolsSetupActionTypesPage &types = dialog_.typesPage();
  IPHToolsSetupActionSupportPage &support = dialog_.supportPage();
  IPHToolsSetupActionMenusPage &menus = dialog_.menusPage();
  // A new action of NAME saved from every page and added to the set; a
  // refused Types page adds none.
  const auto addFileTool = [&] {
    // The action is a local object until the set gets it, so nothing called here may keep its
    // address. It is handed over last, when the pages have written their settings into it.
    IPHFileTool fresh(name);
    setBaseTool(&fresh, true);
    if (!types.save(&fresh))
      return false;
    support.save(&fresh, true);
    menus.save(&fresh);
    set.addFileTool(fresh);
    return true;
  };
  const auto addProjectTool = [&] {
    // The Types page has no part in this, as source and target types belong to file tools. That is
    // why this function cannot be refused and returns nothing.
    IPHProjectTool fresh(name);
    setBaseTool(&fresh, true);
    support.save(&fresh, true);
    menus.save(&fresh);
    set.addProjectTool(fresh);
  };
  // For an existing action each scope box is compared with the entry. Box on with a tool updates
  // it, box on without one creates it, box off with a tool deletes it, and box off without one
  // needs nothing.
  if (owner.openMode() != IPHToolsSetupWindow::openForNew) {
    if (file_.isSelected()) {
      if (IPHFileTool *tool = entry.fileTool) {
        // The lists must be renamed before setBaseTool() overwrites the old name they are searched
        // for.
        if (tool->name() != name)
          updateToolName(name, tool);
        setBaseTool(tool, false);
        if (!types.save(tool))
          return false;
        support.save(tool, false);
        menus.save(tool);
      } else {
        if (!addFileTool())
          return false;
      }
    } else if (entry.fileTool != nullptr) {
      // The name is copied because it is still needed after the tool has been deleted from the
      // set.
      const IString gone = entry.fileTool->name();
      if (solution.corvaneMenuCfg() != nullptr)
        solution.corvaneMenuCfg()->delTool(gone);
      set.delFileTool(gone);
      // The option menu list holds a name followed by its scope. Naming both in the text to remove
      // leaves a project tool of the same name listed: for A, "A;file;" goes and "A;project;"
      // stays.
      solution.setOptionMenuTools(iphnames::removeFirst(
          iphnames::terminated(solution.optionMenuTools().str()), gone.str() + ";file;"));
    }
    if (projectBox_.isSelected()) {
      if (IPHProjectTool *tool = entry.projectTool) {
        if (tool->name() != name)
          updateToolName(name, tool);
        setBaseTool(tool, false);
        support.save(tool, false);
        menus.save(tool);
      } else {
        addProjectTool();
      }
    } else if (entry.projectTool != nullptr) {
      // A project tool is also known to the project menu, so more places have to forget it than
      // for a file tool. Again the name is copied before the tool goes.
      const IString gone = entry.projectTool->name();
      if (solution.corvaneMenuCfg() != nullptr)
        solution.corvaneMenuCfg()->delTool(gone);
      if (solution.getProjectMenuCfg() != nullptr)
        solution.getProjectMenuCfg()->delTool(gone);
      std::string list = solution.projectMenuTools().str();
      const size_t at = list.find(gone.str());
      if (at != std::string::npos) {
        // The separator after the name goes with it, if there is one: taking A from "A;B" leaves
        // "B". For B the name ends at the end of the list, so the size test stops the read past it
        // and "A;" is left.
        size_t length = gone.length();
        if (at + length < list.size() && list[at + length] == ';')
          ++length;
        list.erase(at, length);
      }
      solution.setProjectMenuTools(list);
      solution.setOptionMenuTools(iphnames::removeFirst(
          iphnames::terminated(solution.optionMenuTools().str()), gone.str() + ";project;"));
      set.delProjectTool(gone);
    }
    // An existing action counts as changed once it is saved, whether or not a field differs, since
    // the pages have written to its tools.
    owner.setSolutionChanged(true);
    return true;
  }
  // In this mode the entry is only the pattern whose values load() put into the fields. The new
  // action needs a name other than the pattern's title.
  if ((entry.fileTool != nullptr && entry.fileTool->title() == name) ||
      (entry.projectTool != nullptr && entry.projectTool->title() == name)) {
    IPHToolsSetupWindow::showError(&dialog_, 16435);
    return false;
  }
  // The file tool comes first because its Types page can still refuse. Returning then means that
  // no project tool has been added.
  if (file_.isSelected()) {
    if (!addFileTool())
      return false;
    owner.setSolutionChanged(true);
  }
  if (projectBox_.isSelected()) {
    addProjectTool();
    owner.setSolutionChanged(true);
  }
  return true;
}

// ---- Types ----

IPHToolsSetupActionTypesPage::IPHToolsSetupActionTypesPage(IWindow *parent, IWindow *owner,
                                                           IPHToolsSetupActionDialog *dialog,
                                                           IPHProject::Ptr project)
    : IPHToolsSetupActionPage(2124, parent, owner, dialog, project),
      sourceLabel_(2126, &client_, &client_), targetLabel_(2127, &client_, &client_),
      typesLabel_(2128, &client_, &client_), addSource_(2129, &client_, &client_),
      removeSource_(2197, &client_, &client_), addTarget_(2130, &client_, &client_),
      removeTarget_(2198, &client_, &client_), source_(2131, &client_, &client_),
      target_(2132, &client_, &client_), types_(2133, &client_, &client_) {
  sourceLabel_.setText(actionText(219).data());
  targetLabel_.setText(actionText(220).data());
  typesLabel_.setText(actionText(221).data());
  addSource_.setText(actionText(222).data());
  removeSource_.setText(actionText(269).data());
  addTarget_.setText(actionText(223).data());
  removeTarget_.setText(actionText(270).data());
  // types_ covers rows 3 to 14 on the right, beside source_ in rows 3 to 7 and target_ in rows 10
  // to 14. The add and remove buttons stand between them, level with the list they serve.
  client_.addToCell(&sourceLabel_, 2, 2)
      .addToCell(&targetLabel_, 2, 9)
      .addToCell(&typesLabel_, 6, 2)
      .addToCell(&addSource_, 4, 4)
      .addToCell(&removeSource_, 4, 6)
      .addToCell(&addTarget_, 4, 11)
      .addToCell(&removeTarget_, 4, 13)
      .addToCell(&source_, 2, 3, 1, 5)
      .addToCell(&target_, 2, 10, 1, 5)
      .addToCell(&types_, 6, 3, 1, 12);
}

// Refills the three lists, so unsaved choices are lost. types_ gets the types the solution knows,
// the other two get those of the entry's file tool. Without a file tool the page ends up disabled,
// and a caller that wants it usable must enable it afterwards.
void IPHToolsSetupActionTypesPage::load() {
  IPHTrace trace("IPHToolsSetupActionTypesPage::load()", 2, "IPHToolsSetupActionTypesPage");
  types_.removeAll();
  source_.removeAll();
  target_.removeAll();
  enablePage();
  for (const IPHType &type : project_->solution()->types()->types())
    types_.addAsLast(type.name().data());
  if (const IPHFileTool *tool = dialog_.entry().fileTool) {
    for (const std::string &name : pieces(tool->sourceTypes().str()))
      source_.addAsLast(name.c_str());
    for (const std::string &name : pieces(tool->targetTypes().str()))
      target_.addAsLast(name.c_str());
  } else {
    disablePage();
  }
}

// Only the chosen types are cleared; types_ still offers the solution's types. At least one source
// type has to be added again before save() accepts the page.
bool IPHToolsSetupActionTypesPage::loadDefault() {
  IPHTrace trace("IPHToolsSetupActionTypesPage::loadDefault()", 2, "IPHToolsSetupActionTypesPage");
  source_.removeAll();
  target_.removeAll();
  return true;
}

// Works on the same nine controls as disablePage(). Keep the two lists equal, or a control would
// be switched in one direction only.
void IPHToolsSetupActionTypesPage::enablePage() {
  for (IWindow *window : std::initializer_list<IWindow *>{
           &sourceLabel_, &targetLabel_, &typesLabel_, &addSource_, &removeSource_, &addTarget_,
           &removeTarget_, &source_, &target_})
    window->enable();
}

void IPHToolsSetupActionTypesPage::disablePage() {
  for (IWindow *window : std::initializer_list<IWindow *>{
           &sourceLabel_, &targetLabel_, &typesLabel_, &addSource_, &removeSource_, &addTarget_,
           &removeTarget_, &source_, &target_})
    window->disable();
}

// Writes the chosen types into the tool. A file action needs at least one source type; otherwise
// the page is brought to the front, the tool is not touched here, and false stops the whole save.
bool IPHToolsSetupActionTypesPage::save(IPHFileTool *tool) {
  IPHTrace trace("IPHToolsSetupActionTypesPage::save(IPHFileTool*)", 2,
                 "IPHToolsSetupActionTypesPage");
  if (source_.count() == 0) {
    refuse(&dialog_, 16441);
    dialog_.notebook().turnToPage(pageHandle());
    source_.setFocus();
    return false;
  }
  // Each name is followed by ";", so C and H become "C;H;". pieces() reads this form back without
  // an empty piece at the end.
  const auto joined = [](const IListBox &list) {
    std::string text;
    for (unsigned long i = 0; i < list.count(); ++i)
      text += strippedEntry(list.itemText(i)).str() + ";";
    return text;
  };
  tool->setSourceTypes(joined(source_));
  if (target_.count() > 0)
    tool->setTargetTypes(joined(target_));
  return true;
}

// Appends the type selected in types_ to the given list. Without a selection the click has no
// effect.
void IPHToolsSetupActionTypesPage::addChosenTo(IListBox &list) {
  const long chosen = types_.selection();
  if (chosen == IListBox::noSelection)
    return;
  list.addAsLast(types_.itemText(static_cast<unsigned long>(chosen)).c_str());
  // With the selection cleared, a second click adds nothing until a type is chosen again.
  types_.select(IListBox::noSelection);
}

void IPHToolsSetupActionTypesPage::removeChosenFrom(IListBox &list) {
  if (list.selection() != IListBox::noSelection)
    list.remove(static_cast<unsigned long>(list.selection()));
}

void IPHToolsSetupActionTypesPage::handleAddToSource() { addChosenTo(source_); }
void IPHToolsSetupActionTypesPage::handleRemoveFromSource() { removeChosenFrom(source_); }
void IPHToolsSetupActionTypesPage::handleAddToTarget() { addChosenTo(target_); }
void IPHToolsSetupActionTypesPage::handleRemoveFromTarget() { removeChosenFrom(target_); }

// ---- Dialog ----

IPHToolsSetupActionDialog::IPHToolsSetupActionDialog(IPHToolsSetupWindow *owner,
                                                     IPHProject::Ptr project,
                                                     IPHToolsSetupToolEntry *entry,
                                                     unsigned long title)
    : IFrameWindow(2103, IWindow::desktopWindow(), owner, IRectangle(), defaultStyle,
                   actionText(title).data()),
      owner_(*owner), client_(2109, this, this), buttons_(2104, &client_, &client_),
      save_(kSave, &buttons_, &buttons_, IRectangle(), IControl::tabStop | IControl::group),
      undo_(kUndoAll, &buttons_, &buttons_), default_(kDefaultAll, &buttons_, &buttons_),
      help_(kActionHelp, &buttons_, &buttons_), notebook_(2110, &client_, &client_), entry_(entry),
      project_(project) {
  IPHTrace trace("IPHToolsSetupActionDialog::IPHToolsSetupActionDialog(IPHToolsSetupWindow*,"
                 "IPHProject::Ptr,IPHToolsSetupToolEntry*,unsigned long)",
                 2, kToolsSetupActionComponent);
  // The pages reach each other while they load: all are made first.
  general_ =
      std::make_unique<IPHToolsSetupActionGeneralPage>(&notebook_, &notebook_, this, project);
  types_ = std::make_unique<IPHToolsSetupActionTypesPage>(&notebook_, &notebook_, this, project);
  support_ =
      std::make_unique<IPHToolsSetupActionSupportPage>(&notebook_, &notebook_, this, project);
  menus_ = std::make_unique<IPHToolsSetupActionMenusPage>(&notebook_, &notebook_, this, project);
  setClient(&client_);
  handleEventsFor(this);
  // The table sets the order of the tabs and pairs each page with the text id of its tab.
  const struct {
    IPHToolsSetupActionPage *page;
    unsigned long tab;
  } pages[] = {
      {general_.get(), 202}, {types_.get(), 203}, {support_.get(), 204}, {menus_.get(), 205}};
  for (const auto &page : pages) {
    // The handle has to be kept in the page: topPage() finds the page by it, and save() uses it to
    // turn to the page with the refused field.
    page.page->setPageHandle(notebook_.addLastPage(INotebook::PageSettings(), page.page));
    notebook_.setTabText(page.page->pageHandle(), actionText(page.tab).data());
  }
  client_.addToCell(&notebook_, 1, 1, 2, 1).addToCell(&buttons_, 2, 3);
  client_.setRowHeight(1, IMultiCellCanvas::defaultCell().height(), true);
  client_.setColumnWidth(1, IMultiCellCanvas::defaultCell().width(), true);
  save_.setText(actionText(206).data());
  undo_.setText(actionText(207).data());
  default_.setText(actionText(208).data());
  help_.setText(actionText(209).data());
  helpWindow_ = IPHToolsSetupWindow::makeHelp(
      this, "IPHToolsSetupActionDialog::IPHToolsSetupActionDialog(IPHToolsSetupWindow*,"
            "IPHProject::Ptr,IPHToolsSetupToolEntry*,unsigned long)");
  // Reset before the dialog is shown, so that one closed without saving does not leave an old
  // "changed" behind.
  owner_.setSolutionChanged(false);
  loadPages();
  // The name field holds the pattern's title at this point. Selecting it lets the first key typed
  // replace it.
  if (owner_.openMode() == IPHToolsSetupWindow::openForNew) {
    general_->nameField().setFocus();
    general_->nameField().selectAll();
  }
  const IRectangle over = owner->rect();
  // Centres a box of 500 by 400 over the owner. An owner from x 100 to 900 gives (1000 - 500) / 2
  // = 250, so the dialog runs from 250 to 750 with 150 left on either side.
  const IPoint at((over.minPoint().x() + over.maxPoint().x() - 500) / 2,
                  (over.minPoint().y() + over.maxPoint().y() - 400) / 2);
  moveSizeTo(IRectangle(at, IPoint(at.x() + 500, at.y() + 400)));
  // The constructor does not return until the dialog has been dismissed. All setup must therefore
  // stand above this line, and code after it would run on a closed dialog.
  showModally();
}

// Takes the dialog apart in a fixed order. Event handling ends first, so no command reaches a page
// that is going away. The notebook then lets go of the pages before they are deleted, and the
// pages go in the reverse order of their creation.
IPHToolsSetupActionDialog::~IPHToolsSetupActionDialog() {
  IPHTrace trace("IPHToolsSetupActionDialog::~IPHToolsSetupActionDialog()", 2,
                 kToolsSetupActionComponent);
  stopHandlingEventsFor(this);
  helpWindow_.reset();
  setClient(nullptr);
  notebook_.removeAllPages();
  menus_.reset();
  support_.reset();
  types_.reset();
  general_.reset();
}

// Gives the tool whose values stand for the whole entry. The result is null when the entry has
// neither tool, and callers must test for that.
IPHTool *IPHToolsSetupActionDialog::baseTool() const {
  if (entry_->fileTool != nullptr)
    return entry_->fileTool;
  return entry_->projectTool;
}

// Loads the pages from the entry, both at the start and for "undo all", so it also discards
// unsaved input.
bool IPHToolsSetupActionDialog::loadPages() {
  IPHTrace trace("IPHToolsSetupActionDialog::loadPages()", 2, kToolsSetupActionComponent);
  general_->load();
  types_->load();
  support_->load();
  menus_->load();
  // The scopes of the entry decide what the other pages offer.
  general_->selected(kFileBox);
  // Runs after the loads because these switch controls themselves. For an entry without a project
  // tool it is this call that turns off the project parameters and the project menu box, as load()
  // leaves the box off without calling selected().
  general_->selected(kProjectBox);
  return true;
}

// The argument is not used. The General page does the saving and draws the other pages in.
bool IPHToolsSetupActionDialog::handleSave(IPHToolsSetupToolEntry *) {
  IPHTrace trace("IPHToolsSetupActionDialog::handleSave(IPHToolsSetupToolEntry*)", 2,
                 kToolsSetupActionComponent);
  return general_->save();
}

// Finds the page in front by comparing handles. When none matches the result is null, and the undo
// and default commands of a page then do nothing.
IPHToolsSetupActionPage *IPHToolsSetupActionDialog::topPage() const {
  const unsigned long top = notebook_.topPage();
  for (IPHToolsSetupActionPage *page : std::initializer_list<IPHToolsSetupActionPage *>{
           general_.get(), types_.get(), support_.get(), menus_.get()})
    if (page->pageHandle() == top)
      return page;
  return nullptr;
}

bool IPHToolsSetupActionDialog::handlePageUndo() {
  if (IPHToolsSetupActionPage *page = topPage())
    page->load();
  return true;
}

bool IPHToolsSetupActionDialog::handlePageDefault() {
  if (IPHToolsSetupActionPage *page = topPage())
    page->loadDefault();
  return true;
}

// The General page must come first. Its default switches the file box on, which reloads the Types
// lists from the entry, and the Types default then empties them.
bool IPHToolsSetupActionDialog::handleFullDefault() {
  general_->loadDefault();
  types_->loadDefault();
  support_->loadDefault();
  menus_->loadDefault();
  return true;
}

bool IPHToolsSetupActionDialog::dispatchHandlerEvent(IEvent &event) {
  // The low 16 bits of the first WM_COMMAND parameter hold the control id and the high ones a
  // notification code, so 0x00010839 gives 2105, the save button.
  if (event.eventId() == WM_COMMAND)
    return command(event.parameter1() & 0xFFFF);
  // Help on a page: the panel numbered as the page.
  if (event.eventId() == WM_HELP) {
    // The page in front is asked for its window id, which makes the page ids part of the help
    // numbering. Without a help window or a page the event is left unhandled.
    IWindow *page = notebook_.window(notebook_.topPage());
    if (helpWindow_ == nullptr || page == nullptr)
      return false;
    helpWindow_->showPanel(page->id());
    return true;
  }
  return IPHToolsSetupWindow::dialogHelp(event, helpWindow_.get(), 15025,
                                         "IPHToolsSetupActionDialog::subitemNotFound("
                                         "IHelpSubitemNotFoundEvent&)");
}

// Carries out the buttons of the dialog and its pages. True means the command was dealt with, even
// if a save was refused.
bool IPHToolsSetupActionDialog::command(unsigned long id) {
  IPHTrace trace("IPHToolsSetupActionDialog::command(ICommandEvent&)", 2,
                 kToolsSetupActionComponent);
  try {
    switch (id) {
    case kSave:
      // Only a successful save closes the dialog. After a refusal it stays open with the input
      // kept, so the user can correct it.
      if (handleSave(entry_))
        dismiss(static_cast<int>(kSave));
      return true;
    case kUndoAll:
      return loadPages();
    case kDefaultAll:
      return handleFullDefault();
    case kActionHelp:
      if (helpWindow_)
        helpWindow_->show(IHelpWindow::general);
      return true;
    // This and the next three cases are the add and remove buttons of the Types page. The numbers
    // must match the ids in that page's constructor.
    case 2129:
      types_->handleAddToSource();
      return true;
    case 2130:
      types_->handleAddToTarget();
      return true;
    case 2197:
      types_->handleRemoveFromSource();
      return true;
    case 2198:
      types_->handleRemoveFromTarget();
      return true;
    case kPageUndo:
      return handlePageUndo();
    case kPageDefault:
      return handlePageDefault();
    default:
      return false;
    }
  } catch (IException &exception) {
    // The error is shown here and the command counts as handled, so a library exception does not
    // travel on into the event dispatching. The dialog stays open.
    IphShowException(exception, this);
    return true;
  }
}
