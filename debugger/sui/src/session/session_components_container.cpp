// The session window's modules tree: its row order and rows, kept in step with the module changes.
#include "session/session_components_container.hpp"

#include "services/shown_path.hpp"

#include <strings.h>

#include <cctype>
#include <memory>

namespace {

constexpr uint8_t addedFlag = 0x40;

} // namespace

// Never answers 0. Among file rows the one with index 0 goes first whatever its name; otherwise
// the text decides without regard to case, and the id settles equal texts.
int ComponentsRowOrder::isEqual(IContainerObject *first, IContainerObject *second,
                                IContainerControl *) const {
  const auto *a = static_cast<const ComponentsContainerRow *>(first);
  const auto *b = static_cast<const ComponentsContainerRow *>(second);
  if (a->kind() == ComponentsContainerRow::fileKind &&
      b->kind() == ComponentsContainerRow::fileKind) {
    if (a->id() == 0)
      return -1;
    if (b->id() == 0)
      return 1;
  }
  const int names = strcasecmp(a->iconText().c_str(), b->iconText().c_str());
  if (names != 0)
    return names > 0 ? 1 : -1;
  // Only the low half of the id counts: 0x10002 comes after 0x20001, because 2 is greater than 1.
  return (a->id() & 0xFFFF) > (b->id() & 0xFFFF) ? 1 : -1;
}

// Gives the order of isEqual as a text and a number. File rows get no key, as these two fields do
// not express the rule that index 0 goes first.
bool ComponentsRowOrder::sortKey(const IContainerObject *object, SortKey &key) const {
  const auto *row = static_cast<const ComponentsContainerRow *>(object);
  if (row->kind() == ComponentsContainerRow::fileKind)
    return false;
  // Folded as strcasecmp folds, up to the first NUL as it reads.
  key.text = row->iconText().c_str();
  for (char &c : key.text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  key.tie = row->id() & 0xFFFF;
  return true;
}

// Looks at the top level only, where addModuleRow puts the modules.
ComponentsContainerRow *SessionComponentsContainer::findModuleRow(uint32_t moduleId) const {
  for (IContainerObject *object : childObjects()) {
    auto *row = static_cast<ComponentsContainerRow *>(object);
    if (row->kind() == ComponentsContainerRow::moduleKind && row->isReal() && row->id() == moduleId)
      return row;
  }
  return nullptr;
}

void SessionComponentsContainer::addModuleRow(uint32_t moduleId) {
  // One of the module's two names is its file's path, the other its file's
  // name: either is shown as the file system has it.
  const std::string designation = moduleTK_.moduleDesignation(moduleId);
  const std::string location = moduleTK_.moduleLocation(moduleId);
  IContainerObject *module = addObject(std::make_unique<ComponentsContainerRow>(
      ComponentsContainerRow::moduleKind, moduleId, true,
      (options_ & locationOption) ? shownModuleName(location, designation)
                                  : shownModuleName(designation, location)));
  // This placeholder part row gives the module something to expand before its parts are read;
  // expandRow takes it out again.
  addObject(std::make_unique<ComponentsContainerRow>(ComponentsContainerRow::partKind, 0, false),
            module);
  collapse(module);
}

// Ends a batch of row changes begun with setRefreshOff(true). While expandRow holds both flags
// down, a call from elsewhere neither sorts nor turns refreshing back on.
void SessionComponentsContainer::finish() {
  if (sortAllowed_ && order_.sorting())
    sort(order_);
  if (refreshAllowed_)
    setRefreshOff(false);
  refresh();
}

void SessionComponentsContainer::fillModules() {
  setRefreshOff(true);
  // Id 0 both starts the walk and ends it, so it can never stand for a module.
  for (ModuleTK::Changed next = moduleTK_.nextModule(0); next.id != 0;
       next = moduleTK_.nextModule(next.id))
    if (shows(next.word))
      addModuleRow(next.id);
  finish();
}

void SessionComponentsContainer::updateModules() {
  setRefreshOff(true);
  for (ModuleTK::Changed next = moduleTK_.nextChangedModule(0); next.id != 0;
       next = moduleTK_.nextChangedModule(next.id)) {
    if (!shows(next.word))
      continue;
    // Removal comes before adding: a module flagged as both loses its old row first, and the
    // search below then finds none and makes a new one. The other way round, the new row would be
    // lost.
    if (next.flags & ModuleTK::removedFlag) {
      if (ComponentsContainerRow *row = findModuleRow(next.id))
        removeObject(row);
    }
    if ((next.flags & addedFlag) && findModuleRow(next.id) == nullptr)
      addModuleRow(next.id);
  }
  finish();
}
