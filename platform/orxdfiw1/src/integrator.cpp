#include "integrator.hpp"

#include <mutex>

namespace {

std::mutex lock;
integrator::Answers current;
std::vector<std::string> recorded;
uint32_t nextHandle = 1001;

std::string text(const char *value) {
  return value != nullptr ? "\"" + std::string(value) + "\"" : "null";
}

std::string number(int64_t value) { return std::to_string(value); }

// Records NAME with ARGUMENTS (already formatted).
void record(const char *name, std::initializer_list<std::string> arguments) {
  std::string line = std::string(name) + "(";
  bool first = true;
  for (const std::string &argument : arguments) {
    line += (first ? "" : ", ") + argument;
    first = false;
  }
  std::lock_guard hold(lock);
  recorded.push_back(line + ")");
}

uint32_t handleFor(int64_t answer) {
  std::lock_guard hold(lock);
  return answer < 0 ? nextHandle++ : static_cast<uint32_t>(answer);
}

integrator::Answers answersNow() {
  std::lock_guard hold(lock);
  return current;
}

} // namespace

bool INTEGRATOR::isIntegrationDLLEnabled() { return answersNow().enabled; }

uint32_t DLL_PrjCreateMenu(uint32_t owner, uint32_t menuId, const char *filter, int flags) {
  record("DLL_PrjCreateMenu", {number(owner), number(menuId), text(filter), number(flags)});
  return handleFor(answersNow().projectMenu);
}

void DLL_PrjFilterAction(uint32_t menu, const char *actionName) {
  record("DLL_PrjFilterAction", {number(menu), text(actionName)});
}

int DLL_PrjShowMenu(uint32_t menu, const char *menuText, uint32_t firstId) {
  record("DLL_PrjShowMenu", {number(menu), text(menuText), number(firstId)});
  return answersNow().showMenu;
}

void DLL_PrjDestroyMenu(uint32_t menu) { record("DLL_PrjDestroyMenu", {number(menu)}); }

void DLL_PrjLaunchAction(uint32_t menu, uint16_t commandId, const char *const *texts) {
  std::string list = "[";
  for (const char *const *entry = texts; entry != nullptr && *entry != nullptr; ++entry)
    list += (entry == texts ? "" : ", ") + text(*entry);
  record("DLL_PrjLaunchAction", {number(menu), number(commandId), list + "]"});
}

void DLL_PrjEditFile(const char *project, const char *fileName, int32_t line, int32_t flag,
                     const char *extra) {
  record("DLL_PrjEditFile",
         {text(project), text(fileName), number(line), number(flag), text(extra)});
}

void DLL_PrjOpenProjectWindow(const char *project) {
  record("DLL_PrjOpenProjectWindow", {text(project)});
}

uint32_t DLL_HelpCreateMenu(uint32_t owner, uint32_t menuId, int flags, const char *menuText) {
  record("DLL_HelpCreateMenu", {number(owner), number(menuId), number(flags), text(menuText)});
  return handleFor(answersNow().helpMenu);
}

void DLL_HelpShowMenu(uint32_t menu, uint32_t firstId, uint32_t itemId) {
  record("DLL_HelpShowMenu", {number(menu), number(firstId), number(itemId)});
}

void DLL_HelpDestroyMenu(uint32_t menu) { record("DLL_HelpDestroyMenu", {number(menu)}); }

void DLL_LaunchHelp(uint32_t menu, uint32_t commandId) {
  record("DLL_LaunchHelp", {number(menu), number(commandId)});
}

int DLL_do_ndx_help(const char *helpText, const char *second) {
  record("DLL_do_ndx_help", {text(helpText), text(second)});
  return answersNow().indexHelp;
}

void DLL_ProductInformation(const char *title, const char *body, const char *version, uint16_t mode,
                            uint32_t owner) {
  record("DLL_ProductInformation",
         {text(title), text(body), text(version), number(mode), number(owner)});
}

uint32_t DLL_BrowserFrontEnd_init(int argumentCount, char **arguments, const char *project,
                                  int first, int second) {
  std::string list = "[";
  for (int i = 0; i < argumentCount && arguments != nullptr; ++i)
    list += (i == 0 ? "" : ", ") + text(arguments[i]);
  record("DLL_BrowserFrontEnd_init",
         {number(argumentCount), list + "]", text(project), number(first), number(second)});
  return handleFor(answersNow().browser);
}

void DLL_BrowserFrontEnd_ListMembersWithInheritance(uint32_t browser, const char *className) {
  record("DLL_BrowserFrontEnd_ListMembersWithInheritance", {number(browser), text(className)});
}

void DLL_BrowserFrontEnd_GraphBaseAndDerivedClasses(uint32_t browser, const char *className) {
  record("DLL_BrowserFrontEnd_GraphBaseAndDerivedClasses", {number(browser), text(className)});
}

void DLL_BrowserFrontEnd_ListAllClasses(uint32_t browser) {
  record("DLL_BrowserFrontEnd_ListAllClasses", {number(browser)});
}

void DLL_BrowserFrontEnd_ListAllFunctions(uint32_t browser) {
  record("DLL_BrowserFrontEnd_ListAllFunctions", {number(browser)});
}

void DLL_BrowserFrontEnd_GraphInheritance(uint32_t browser) {
  record("DLL_BrowserFrontEnd_GraphInheritance", {number(browser)});
}

void DLL_BrowserFrontEnd_GraphIncludeFiles(uint32_t browser) {
  record("DLL_BrowserFrontEnd_GraphIncludeFiles", {number(browser)});
}

void DLL_BrowserFrontEnd_destroy(uint32_t browser) {
  record("DLL_BrowserFrontEnd_destroy", {number(browser)});
}

namespace integrator {

void reset() {
  std::lock_guard hold(lock);
  current = Answers{};
  recorded.clear();
  nextHandle = 1001;
}

void setAnswers(const Answers &answers) {
  std::lock_guard hold(lock);
  current = answers;
}

Answers answers() { return answersNow(); }

std::vector<std::string> calls() {
  std::lock_guard hold(lock);
  return recorded;
}

} // namespace integrator
