/*
 * Shows a pop-up menu that serves either the selected files or the project's tools. With
 * projectTools_ set and a project menu given, showing, range check, run and help all go to that
 * menu; otherwise they use the file items and tools of IPHMenuCfg. These methods must make the
 * same test, or an identifier from one configuration would be looked up in the other.
 */
#include "iph_menu_cfg.hpp"

#include <imenu.hpp>
#include <iphtrace.hpp>

namespace {
constexpr const char *kProjPopupCfgComponent = "IPHProjPopUpCfg";
} // namespace

// projectMenu is kept as a plain pointer and not deleted here, so it must outlive this object.
IPHProjPopUpCfg::IPHProjPopUpCfg(IWindow *owner, bool projectTools, IPHProjectMenuCfg *projectMenu)
    : owner_(owner), projectTools_(projectTools), projectMenu_(projectMenu) {
  IPHTrace trace("IPHProjPopUpCfg::IPHProjPopUpCfg(IWindow*,IBase::Boolean,IPHProjectMenuCfg*)", 2,
                 kProjPopupCfgComponent);
}

IPHProjPopUpCfg::~IPHProjPopUpCfg() = default;

bool IPHProjPopUpCfg::showMenu(const IPoint &at) {
  IPHTrace trace("IPHProjPopUpCfg::showMenu(const IPoint&)", 2, kProjPopupCfgComponent);
  // Held in a member, the menu lives on after this call returns; the next call replaces it.
  menu_ = std::make_unique<IPopUpMenu>(owner_);
  if (projectTools_ && projectMenu_ != nullptr) {
    projectMenu_->addTools(menu_.get());
  } else {
    addFixedItems(menu_.get());
    addTools(menu_.get());
  }
  return menu_->show(at);
}

// Fills a menu supplied by the caller with the file items and tools, whatever projectTools_ says.
void IPHProjPopUpCfg::configureMenu(IMenu &menu) {
  IPHTrace trace("IPHProjPopUpCfg::configureMenu(IMenu&)", 2, kProjPopupCfgComponent);
  addFixedItems(&menu);
  addTools(&menu);
}

bool IPHProjPopUpCfg::inRange(unsigned long id) const {
  if (projectTools_ && projectMenu_ != nullptr)
    return projectMenu_->inRange(id);
  return IPHMenuCfg::inRange(id);
}

void IPHProjPopUpCfg::run(unsigned long id, const IPHProjectWindow &window,
                          const IPHProject::Ptr &project, const IString &directory) {
  if (projectTools_ && projectMenu_ != nullptr) {
    projectMenu_->run(id, window, project, directory);
    return;
  }
  IPHMenuCfg::run(id, window, project, directory);
}

bool IPHProjPopUpCfg::showHelp(unsigned long id) {
  if (projectTools_ && projectMenu_ != nullptr)
    return projectMenu_->showHelp(id);
  return IPHMenuCfg::showHelp(id);
}
