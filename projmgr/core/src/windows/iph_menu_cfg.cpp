/*
 * Builds the menu for the selected files and carries out what is chosen from it, with helpers that
 * the other menu configurations share. Files go in through addFile; the fixed items and the tools
 * that files_ offers are then put on a menu, where addTool pairs each tool with an identifier in
 * entries_. A chosen identifier comes back through run, which sends fixed items to runFileItem and
 * looks the others up in entries_, or through showHelp. A tool must therefore have been added to a
 * menu before its identifier can be run.
 */
#include "iph_menu_cfg.hpp"
#include "iph_file.hpp"
#include "iph_tool.hpp"

#include <idll.hpp>
#include <imenu.hpp>
#include <imsgbox.hpp>
#include <iphfsys.hpp>
#include <iphmsg.hpp>
#include <iphplat.hpp>
#include <iphtrace.hpp>

#include <algorithm>
#include <sstream>

namespace {
constexpr const char *kMenuCfgComponent = "IPHMenuCfg";
constexpr unsigned long deleteText = 3, menuCopyText = 4, moveText = 5, renameText = 92;
constexpr unsigned long acceleratorText = 61;
} // namespace

IString iphMenuItemText(const IPHTool &tool, const IDynamicLinkLibrary &resources) {
  IString text = tool.title();
  const char accelerator = tool.accelerator();
  // A blank or null accelerator means there is none, and the title stands alone. Otherwise the tab
  // moves what follows into the right-hand column of the menu item: the loaded text, then the
  // accelerator character.
  if (accelerator != ' ' && accelerator != '\0')
    text += "\t" + resources.loadString(acceleratorText) + accelerator;
  return text;
}

// Gives no words for a blank command, otherwise exactly four: the program and up to three
// parameters, padded with empty words and cut after the fourth. With topic "cpp", "view %TOPIC%
// -n" gives view, cpp, -n and an empty word, while "view" gives view, cpp and two empty words.
std::vector<IString> iphHelpCommandWords(const IPHTool &tool) {
  std::string command = tool.helpCmd().str();
  if (command.find_first_not_of(" \t\r\n") == std::string::npos)
    return {};
  const std::string topic = tool.topic().str();
  const std::string marker = "%TOPIC%";
  if (command.find(marker) == std::string::npos) {
    command += " " + topic;
  } else {
    // Stepping past the inserted topic keeps a topic that itself contains the marker from being
    // expanded again without end.
    for (size_t at = 0; (at = command.find(marker, at)) != std::string::npos; at += topic.size())
      command.replace(at, marker.size(), topic);
  }
  std::vector<IString> words;
  std::istringstream split(command);
  for (std::string word; words.size() < 4 && split >> word;)
    words.emplace_back(word.c_str());
  words.resize(4);
  return words;
}

// The caller keeps the flag, so one message box stands for all the tools left out under it.
void iphReportLeftOut(bool &reported, const IString &name) {
  if (reported)
    return;
  reported = true;
  IPHTrace("iphReportLeftOut(Boolean&,const IString&)", 2, kMenuCfgComponent)
      .write("No item identifier left for: " + name);
  IMessageBox(nullptr).show(IPHMessageText(16424, name.data()).data(), IMessageBox::warning);
}

// The result tells whether the identifier has help, not whether the help started: a failed start
// is traced and still gives true.
bool iphShowHelp(const std::vector<IPHMenuEntry> &entries, unsigned long id, const char *signature,
                 const char *component) {
  IPHTrace trace(signature, 2, component);
  auto entry = std::find_if(entries.begin(), entries.end(),
                            [id](const IPHMenuEntry &e) { return e.second == id; });
  if (entry == entries.end())
    return false;
  const std::vector<IString> words = iphHelpCommandWords(*entry->first);
  if (words.empty()) {
    trace.write("No help");
    return false;
  }
  IString program;
  char path[] = "PATH";
  // If the lookup fails, the program is tried under the name as the command has it.
  if (IphGetFullName(words[0], program, path) != 0)
    program = words[0];
  IString parameters;
  for (size_t i = 1; i < words.size(); ++i)
    if (words[i].length() > 0)
      parameters += (parameters.length() > 0 ? " " : "") + words[i];
  // Not waited for.
  if (const IPH_ULONG rc = IphStartProgram("", program, parameters, 0, "", 0, 1, nullptr, 0, 0, 0);
      rc != 0)
    trace.write("Help program " + program + " not started: " + IString(rc));
  return true;
}

IPHMenuCfg::IPHMenuCfg()
    : files_(std::make_unique<IPHFileSet>()),
      resources_(std::make_unique<IDynamicLinkLibrary>(resourceFileName())) {
  IPHTrace trace("IPHMenuCfg::IPHMenuCfg()", 2, kMenuCfgComponent);
}

IPHMenuCfg::~IPHMenuCfg() {
  IPHTrace trace("IPHMenuCfg::~IPHMenuCfg()", 2, kMenuCfgComponent);
  // The pointers are gathered first, so no file is deleted while the set is being walked. The set
  // itself is a member and goes after this body.
  std::vector<IPHFile *> owned;
  files_->getFiles(owned);
  for (IPHFile *file : owned)
    delete file;
}

void IPHMenuCfg::addFile(const IString &fullName, const IPHSolutionConfig &solution) {
  IPHTrace trace("IPHMenuCfg::addFile(const IString&,const IPHSolutionConfig&)", 2,
                 kMenuCfgComponent);
  // The unique_ptr holds the file until add returns, so an exception from add does not leak it.
  auto file = std::make_unique<IPHFile>(fullName, solution);
  files_->add(*file);
  file.release(); // the set's files are deleted with the configuration
}

void IPHMenuCfg::addFixedItems(IMenu *menu) {
  IPHTrace trace("IPHMenuCfg::addFixedItems(IMenu*)", 2, kMenuCfgComponent);
  menu->addText(renameId, resources_->loadString(renameText).data());
  menu->addText(copyId, resources_->loadString(menuCopyText).data());
  menu->addText(moveId, resources_->loadString(moveText).data());
  menu->addText(deleteId, resources_->loadString(deleteText).data());
}

void IPHMenuCfg::addTools(IMenu *menu) {
  IPHTrace trace("IPHMenuCfg::addTools(IMenu*)", 2, kMenuCfgComponent);
  std::vector<IPHFileTool *> tools;
  files_->getTools(tools);
  // Without tools no separator is added, which would otherwise end the menu with a bare line.
  if (tools.empty())
    return;
  menu->addSeparator();
  for (IPHFileTool *tool : tools)
    addTool(tool, menu);
}

void IPHMenuCfg::addTool(IPHFileTool *tool, IMenu *menu) {
  IPHTrace trace("IPHMenuCfg::addTool(IPHFileTool*,IMenu*)", 2, kMenuCfgComponent);
  // Past the last identifier a tool gets neither a menu item nor an entry; leftOutReported_ limits
  // the message to one for this configuration.
  if (nextId_ > iphLastItemId) {
    iphReportLeftOut(leftOutReported_, tool->title());
    return;
  }
  // A tool added again, as when a menu is rebuilt, gets a second entry under a new identifier.
  const unsigned long id = nextId_++;
  menu->addText(id, iphMenuItemText(*tool, *resources_).data());
  entries_.emplace_back(tool, id);
  last_ = id;
  if (first_ == 0)
    first_ = id;
}

bool IPHMenuCfg::showHelp(unsigned long id) {
  return iphShowHelp(entries_, id, "IPHMenuCfg::showHelp(unsigned long)", kMenuCfgComponent);
}

bool IPHMenuCfg::inRange(unsigned long id) const {
  return (first_ <= id && id <= last_) || (deleteId <= id && id <= firstToolId);
}

void IPHMenuCfg::run(unsigned long id, const IPHProjectWindow &window,
                     const IPHProject::Ptr &project, const IString &directory) {
  IPHTrace trace("IPHMenuCfg::run(unsigned long,const IPHProjectWindow&,const IPHProject::Ptr&,"
                 "const IString&)",
                 2, kMenuCfgComponent);
  if (id < deleteId) {
    trace.write("Invalid menu id");
    return;
  }
  // Fixed items lie below firstToolId and tools from there on, so this test must come before the
  // search. The cast is there because runFileItem takes a window it can refresh.
  if (id < firstToolId) {
    // The window refreshes itself after a file item.
    runFileItem(id, const_cast<IPHProjectWindow &>(window), project);
    return;
  }
  // The downcast holds because addTool fills entries_ with IPHFileTool pointers. An identifier
  // without an entry does nothing.
  for (const auto &[tool, entryId] : entries_)
    if (entryId == id)
      static_cast<IPHFileTool *>(tool)->run(project, *files_, directory);
}
