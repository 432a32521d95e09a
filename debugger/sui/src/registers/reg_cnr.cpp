// The container of one register group: its rows, the in-place value editor,
// the pop-up menu and the font and colour changes the user makes on it.
#include "registers/reg_cnr.hpp"

#include "model/debuggee_thread.hpp"
#include "registers/registers_window.hpp"
#include "services/assertion_report.hpp"
#include "services/session_services.hpp"
#include "settings/settings_manager.hpp"
#include "settings/window_settings.hpp"

#include <icnrhdr.hpp>
#include <imenu.hpp>
#include <windows.h>

namespace {

constexpr const char *sourcePath = "sui/src/ipregcnr";
// The column titles.
constexpr int kNameHeadingId = 6010, kValueHeadingId = 6011;

// Returns null when there is no settings manager, in which case the container keeps its default
// font and colours and stores no changes.
RegistersWindowSettings *registersSettings(const RegCnr &container) {
  SettingsManager *manager = container.registersWindow().services().settingsManager();
  return manager != nullptr ? &manager->registersSettings(true) : nullptr;
}

uint32_t threadIdOf(const RegCnr &container) {
  return container.registersWindow().thread().threadId();
}

} // namespace

// ---- Rows ----

RegEntry::RegEntry(RegCnr &container, uint32_t registerId)
    : regTK_(container.registersWindow().services()), container_(container),
      registerId_(registerId) {
  read(true);
}

// One query fetches name, attributes and value together; nameToo only decides whether the name
// field is rewritten. The constructor passes true because a new row has no name yet.
void RegEntry::read(bool nameToo) {
  std::string name, value;
  uint32_t attributes = 0;
  regTK_.queryData(threadIdOf(container_), container_.groupId(), registerId_, name, attributes,
                   value);
  if (nameToo)
    setFieldText(nameField, name);
  setFieldText(valueField, value);
}

void RegEntry::update(bool nameToo) {
  // An open edit is cancelled before the fields change, whichever row it is on, so an editor never
  // stays open over a value that has been replaced.
  container_.editor().cancelEdit();
  read(nameToo);
  container_.registersWindow().markForRefresh(container_);
}

// The new text goes to the register only. The row's own field is not written here; it changes when
// the row is next read.
bool RegEntry::commitValue(const std::string &text) {
  return regTK_.setValue(threadIdOf(container_), container_.groupId(), registerId_, text) != 0;
}

// ---- The value editor ----

RegCnrEditHandler::RegCnrEditHandler(RegCnr &container)
    : CnrEditHandler(container), container_(container) {}

bool RegCnrEditHandler::commitValue(IContainerObject *object, IContainerColumn *,
                                    const std::string &text) {
  // An object that is not a register row makes the commit fail instead of being written.
  auto *entry = dynamic_cast<RegEntry *>(object);
  return entry != nullptr && entry->commitValue(text);
}

// Finds the row by pointer and opens the editor on its neighbour's value; only the sign of step
// matters. With three rows, moving down from index 1 edits index 2.
void RegCnrEditHandler::moveBy(IContainerObject *object, int step) {
  const std::vector<IContainerObject *> &rows = container_.rows();
  IContainerObject *next = nullptr;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] != object)
      continue;
    if (step < 0 && i > 0)
      next = rows[i - 1];
    else if (step > 0 && i + 1 < rows.size())
      next = rows[i + 1];
    break;
  }
  // At either end, or if the row is no longer in the list, there is no neighbour: the user hears a
  // beep and the editor opens again on the same object.
  if (next == nullptr) {
    container_.registersWindow().services().beep();
    next = object;
  }
  startEdit(next, &container_.valueColumn());
}

void RegCnrEditHandler::moveUp(IContainerObject *object, IContainerColumn *) { moveBy(object, -1); }
void RegCnrEditHandler::movePrevious(IContainerObject *object, IContainerColumn *) {
  moveBy(object, -1);
}
void RegCnrEditHandler::moveDown(IContainerObject *object, IContainerColumn *) {
  moveBy(object, 1);
}
void RegCnrEditHandler::moveNext(IContainerObject *object, IContainerColumn *) {
  moveBy(object, 1);
}

// ---- The container ----

class RegCnr::Handlers : public ICnrHandler {
public:
  explicit Handlers(RegCnr &container) : container_(container) {}
  bool dispatchHandlerEvent(IEvent &event) override {
    // Returning false after noting the change leaves the event open to further processing.
    if (event.eventId() == IControl::presentationChangedEvent) {
      container_.presentationChanged(event.parameter1());
      return false;
    }
    return ICnrHandler::dispatchHandlerEvent(event);
  }

protected:
  bool enter(ICnrEvent &event) override {
    if (event.object() != nullptr)
      container_.editor().startEdit(event.object(), &container_.valueColumn());
    return true;
  }
  bool popupMenuRequest(ICnrMenuEvent &event) override {
    // The mouse position is packed into parameter2, and the GET_X and GET_Y macros keep its sign,
    // so positions left of or above the origin stay negative.
    container_.showPopupMenu(
        event.object(), IPoint(GET_X_LPARAM(event.parameter2()), GET_Y_LPARAM(event.parameter2())));
    return true;
  }

private:
  RegCnr &container_;
};

// Applies the stored font and colours, then builds the columns, the editor and the handlers. The
// columns must exist before the editor can be used, because edits are started on the value column.
RegCnr::RegCnr(uint32_t groupId, IWindow *parent, IWindow *owner, RegistersWindow &window)
    : ListContainerBase(groupId, parent, owner, IRectangle(), tabStop | singleSelection),
      window_(window), groupId_(groupId) {
  if (const RegistersWindowSettings *settings = registersSettings(*this)) {
    IFont font;
    settings->copyFont(font);
    // A stored font without a name is not applied, so the control keeps its default.
    if (!font.name().empty())
      setFont(font);
    IColor value, name;
    settings->copyValueColor(value);
    settings->copyNameColor(name);
    setValueColor(value);
    setNameColor(name);
    // The window is told the same two colours, so its own record for this group agrees with the
    // container.
    window_.setGroupColors(groupId_, value, name);
  }
  nameColumn_ = std::make_unique<IContainerColumn>(RegEntry::nameField);
  valueColumn_ = std::make_unique<IContainerColumn>(RegEntry::valueField);
  if (!nameColumn_)
    reportAssertion("m_pColName", sourcePath, __LINE__);
  if (!valueColumn_)
    reportAssertion("m_pColValue", sourcePath, __LINE__);
  const SessionServices &services = window_.services();
  nameColumn_->setHeadingText(services.resourceText(kNameHeadingId));
  valueColumn_->setHeadingText(services.resourceText(kValueHeadingId));
  addColumn(nameColumn_.get());
  addColumn(valueColumn_.get());
  // Only the value column accepts edits; register names stay read-only.
  valueColumn_->enableDataUpdate();
  showDetailsView();
  showColumnTitles(true);
  setDetailsViewSplit(nameColumn_.get(), splitPosition);
  editor_ = std::make_unique<RegCnrEditHandler>(*this);
  handlers_ = std::make_unique<Handlers>(*this);
  // Handling starts last because the handler reaches for the editor and the value column as soon
  // as a row is entered.
  handlers_->handleEventsFor(this);
}

// Events are stopped first, so none arrives during the teardown. The edit ends while its row still
// exists, the rows go before the columns, and the columns are taken out of the container before
// their owners free them.
RegCnr::~RegCnr() {
  handlers_->stopHandlingEventsFor(this);
  editor_->cancelEdit();
  editor_.reset();
  deleteAllObjects();
  removeColumn(valueColumn_.get());
  removeColumn(nameColumn_.get());
}

// Keeps the rows in ascending order of register id. With rows 1, 3 and 7, register 5 goes after 3;
// an id below all others leaves the predecessor null. Duplicates are not checked: a second 3 would
// follow the first, and findRegEntry would return the first.
void RegCnr::addRegEntry(uint32_t registerId) {
  IContainerObject *after = nullptr;
  for (IContainerObject *row : rows()) {
    // The static cast relies on rows being added only through addRegEntry.
    if (static_cast<RegEntry *>(row)->registerId() > registerId)
      break;
    after = row;
  }
  addObjectAfter(std::make_unique<RegEntry>(*this, registerId), after);
}

void RegCnr::deleteRegEntry(uint32_t registerId) {
  if (RegEntry *entry = findRegEntry(registerId)) {
    // The editor must let go of the row before it is removed; an edit on another row carries on.
    if (editObject() == entry)
      editor_->cancelEdit();
    removeObject(entry);
  }
}

void RegCnr::deleteAllEntries() {
  editor_->cancelEdit();
  deleteAllObjects();
}

void RegCnr::updateRegEntry(uint32_t registerId, bool nameToo) {
  if (RegEntry *entry = findRegEntry(registerId))
    entry->update(nameToo);
}

RegEntry *RegCnr::findRegEntry(uint32_t registerId) const {
  for (IContainerObject *row : rows())
    if (auto *entry = static_cast<RegEntry *>(row); entry->registerId() == registerId)
      return entry;
  return nullptr;
}

void RegCnr::editValue() {
  // Without a row under the cursor nothing happens.
  if (IContainerObject *row = cursoredObject())
    editor_->startEdit(row, valueColumn_.get());
}

void RegCnr::showPopupMenu(IContainerObject *object, const IPoint &at) {
  SessionServices &services = window_.services();
  if (services.isRequestPending()) {
    services.beep();
    return;
  }
  // The container is recorded even for a click on empty space, although no menu opens then.
  window_.setPopupContainer(this);
  if (object == nullptr)
    return;
  setSelected(object);
  setCursor(object);
  // Its item reaches the window's command handler.
  IWindow &owner = window_;
  IPopUpMenu menu(popupMenuId, &owner, services.resourceLibrary());
  // The point is relative to this container but the menu is placed relative to the window, so it
  // goes through screen coordinates. With the container at screen (300,200) and the window at
  // (100,50), a click at (10,20) becomes (310,220) and then (210,170).
  POINT p{static_cast<LONG>(at.x()), static_cast<LONG>(at.y())};
  ClientToScreen(handle(), &p);
  ScreenToClient(owner.handle(), &p);
  menu.show(IPoint(p.x, p.y));
}

void RegCnr::presentationChanged(unsigned long flags) {
  // Changes that arrive while the window is applying a style are not written to the settings.
  if (window_.styleChangeInProgress() != 0)
    return;
  RegistersWindowSettings *settings = registersSettings(*this);
  if (settings == nullptr)
    return;
  // A change to either colour stores both the value and the name colour, as the flags do not tell
  // which of the two was altered.
  if ((flags & (IControl::foregroundColorFlag | IControl::backgroundColorFlag)) != 0) {
    settings->setValueColor(valueColor());
    settings->setNameColor(nameColor());
  }
  if ((flags & fontChanged) != 0)
    settings->setFont(font());
}
