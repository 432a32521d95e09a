// The in-place cell editor of the data windows' containers.
#include "windows/cnr_edit_handler.hpp"

#include "services/ui_events.hpp"

#include <icnrctl.hpp>
#include <icontrol.hpp>
#include <windows.h>

#include <algorithm>

// The container's end of editing and the editor's own events.
class CnrEditHandler::ContainerPart : public ICnrHandler, public DataWindowEventHandler {
public:
  explicit ContainerPart(CnrEditHandler &editor) : editor_(editor) {}
  // Private events are tried first, and whatever they leave goes on to the container handler. Both
  // bases have a dispatcher, so each call names its own.
  bool dispatchHandlerEvent(IEvent &event) override {
    if (DataWindowEventHandler::dispatchHandlerEvent(event))
      return true;
    return ICnrHandler::dispatchHandlerEvent(event);
  }

protected:
  // Values reach the row only through the commit and the reply.
  bool endEdit(ICnrEndEditEvent &event) override {
    event.setResult(0);
    return true;
  }
  bool handlePrivateEvent(IEvent &event) override {
    // This relies on the CNREDIT ids lying in one unbroken block from CNREDIT_COMMIT to
    // CNREDIT_REFOCUS. Ids outside it are left for the container handler.
    if (event.eventId() < CNREDIT_COMMIT || event.eventId() > CNREDIT_REFOCUS)
      return false;
    editor_.handleEvent(event.eventId(), event.parameter1(), event.parameter2());
    return true;
  }

private:
  CnrEditHandler &editor_;
};

// The edit field losing the focus.
class CnrEditHandler::FocusPart : public IHandler {
public:
  explicit FocusPart(CnrEditHandler &editor) : editor_(editor) {}
  bool dispatchHandlerEvent(IEvent &event) override {
    // The first parameter of WM_KILLFOCUS is the window that gains the focus, and it may be null.
    // The result stays false so that the field still does its own focus work.
    if (event.eventId() == WM_KILLFOCUS)
      editor_.focusLost(event.window(), reinterpret_cast<HWND>(event.parameter1()));
    return false;
  }

private:
  CnrEditHandler &editor_;
};

// The container part stays attached for the editor's whole life, since the posted events arrive at
// the container. The keyboard handler, which is this object, and the focus part are attached to
// one edit field at a time by startEdit(). The cast selects which of the part's two handler bases
// is attached.
CnrEditHandler::CnrEditHandler(IContainerControl &container)
    : container_(container), containerPart_(std::make_unique<ContainerPart>(*this)),
      focusPart_(std::make_unique<FocusPart>(*this)) {
  static_cast<ICnrHandler &>(*containerPart_).handleEventsFor(&container_);
}

CnrEditHandler::~CnrEditHandler() {
  detachField();
  static_cast<ICnrHandler &>(*containerPart_).stopHandlingEventsFor(&container_);
}

// Can be called at any time, also with no field attached. Once it has run, the focus loss caused
// by closing the field no longer reaches focusLost(), which is why it precedes each
// closeEditWindow() here.
void CnrEditHandler::detachField() {
  if (attachedField_ == nullptr)
    return;
  stopHandlingEventsFor(attachedField_);
  focusPart_->stopHandlingEventsFor(attachedField_);
  attachedField_ = nullptr;
}

void CnrEditHandler::cancelEdit() {
  // Let go of the field before the container deletes it.
  detachField();
  if (container_.editWindow() != nullptr)
    container_.closeEditWindow(false);
}

void CnrEditHandler::startEdit(IContainerObject *object, IContainerColumn *column) {
  detachField();
  // The cell into view by the least distance.
  const IRectangle cell = container_.objectRect(object);
  // Only the overhang is scrolled. A cell ending at 320 in a view ending at 300 scrolls by 20, and
  // one starting at 90 in a view starting at 100 scrolls by -10. A cell that overhangs both ends
  // is aligned by its maximum edge.
  const IRectangle visible = container_.visibleRect();
  if (cell.maxPoint().y() > visible.maxPoint().y())
    container_.scrollVertically(cell.maxPoint().y() - visible.maxPoint().y());
  else if (cell.minPoint().y() < visible.minPoint().y())
    container_.scrollVertically(cell.minPoint().y() - visible.minPoint().y());
  IEntryField *field = container_.openEditWindow(object, column);
  // When no field opens, the edited object, column and start text keep their earlier values and
  // nothing is attached.
  if (field == nullptr)
    return;
  field->selectAll();
  editedObject_ = object;
  editedColumn_ = column;
  // commitIfChanged() compares with this text to tell whether the user changed anything.
  startText_ = field->text();
  handleEventsFor(field);
  focusPart_->handleEventsFor(field);
  attachedField_ = field;
}

// Returning false means the value is refused: the field stays open and gets the focus back. This
// default refuses any changed value, so a class that accepts edits must override it.
bool CnrEditHandler::commitValue(IContainerObject *, IContainerColumn *, const std::string &) {
  return false;
}
// The four moves are called from posted events, after the commit succeeded and only while the row
// is still in the container. By default the editor just closes.
void CnrEditHandler::moveUp(IContainerObject *, IContainerColumn *) {}
void CnrEditHandler::moveDown(IContainerObject *, IContainerColumn *) {}
void CnrEditHandler::moveNext(IContainerObject *, IContainerColumn *) {}
void CnrEditHandler::movePrevious(IContainerObject *, IContainerColumn *) {}

// Keys that end or move the edit are only recorded and posted here, because acting at once would
// delete the field inside its own key event. Until CNREDIT_DONE arrives, keyHandling_ keeps a
// second key from starting another commit.
bool CnrEditHandler::virtualKeyPress(IKeyboardEvent &event) {
  if (keyHandling_ || event.isUpTransition())
    return false;
  unsigned long posted = 0;
  switch (event.virtualKey()) {
  case IVirtualKeys::newLine:
  case IVirtualKeys::enter:
    posted = CNREDIT_COMMIT;
    break;
  case IVirtualKeys::up:
    posted = CNREDIT_KEY_UP;
    break;
  case IVirtualKeys::down:
    posted = CNREDIT_KEY_DOWN;
    break;
  case IVirtualKeys::tab:
    posted = CNREDIT_KEY_TAB;
    break;
  case IVirtualKeys::backTab:
    posted = CNREDIT_KEY_BACKTAB;
    break;
  default:
    return false;
  }
  keyHandling_ = true;
  // The field and its text are saved now, as the field may be gone when the posted event is
  // handled.
  editField_ = event.window();
  currentText_ = container_.editWindow() != nullptr ? container_.editWindow()->text() : "";
  container_.postEvent(posted);
  return true;
}

bool CnrEditHandler::commitIfChanged() {
  // Unchanged text counts as success without a call to commitValue(), so moving through cells
  // sends nothing.
  if (currentText_ == startText_)
    return true;
  return commitValue(editedObject_, editedColumn_, currentText_);
}

void CnrEditHandler::handleEvent(unsigned long id, unsigned long first, unsigned long second) {
  // The field may have been closed or replaced since the key was pressed. The saved text is still
  // committed then, but no window is closed or given the focus.
  const bool stillOurs =
      container_.editWindow() != nullptr && container_.editWindow() == editField_;
  switch (id) {
  case CNREDIT_COMMIT: {
    const bool done = commitIfChanged();
    if (stillOurs) {
      if (done) {
        detachField();
        container_.closeEditWindow(false);
      } else {
        container_.editWindow()->setFocus();
      }
    }
    container_.postEvent(CNREDIT_DONE);
    return;
  }
  case CNREDIT_KEY_UP:
  case CNREDIT_KEY_DOWN:
  case CNREDIT_KEY_TAB:
  case CNREDIT_KEY_BACKTAB: {
    if (commitIfChanged()) {
      if (stillOurs) {
        detachField();
        container_.closeEditWindow(false);
      }
      // The four key ids and the four move ids must have the same order and spacing.
      // CNREDIT_KEY_TAB plus the distance from CNREDIT_KEY_UP to CNREDIT_MOVE_UP gives
      // CNREDIT_MOVE_NEXT. The object and column travel in the event, as a new edit would
      // overwrite the members.
      container_.postEvent(id + (CNREDIT_MOVE_UP - CNREDIT_KEY_UP),
                           reinterpret_cast<unsigned long>(editedObject_),
                           reinterpret_cast<unsigned long>(editedColumn_));
    } else if (stillOurs) {
      container_.editWindow()->setFocus();
    }
    // Posted after the move, so keyHandling_ is still set while the move runs, and focus changes
    // during it are ignored.
    container_.postEvent(CNREDIT_DONE);
    return;
  }
  case CNREDIT_MOVE_UP:
  case CNREDIT_MOVE_DOWN:
  case CNREDIT_MOVE_NEXT:
  case CNREDIT_MOVE_PREVIOUS: {
    auto *object = reinterpret_cast<IContainerObject *>(first);
    auto *column = reinterpret_cast<IContainerColumn *>(second);
    // The row may have gone with a reply meanwhile.
    if (!container_.containsObject(object))
      return;
    if (id == CNREDIT_MOVE_UP)
      moveUp(object, column);
    else if (id == CNREDIT_MOVE_DOWN)
      moveDown(object, column);
    else if (id == CNREDIT_MOVE_NEXT)
      moveNext(object, column);
    else
      movePrevious(object, column);
    return;
  }
  case CNREDIT_DONE:
    keyHandling_ = false;
    return;
  case CNREDIT_REFOCUS:
    // A field that lost the focus to a click goes now, outside its events.
    if (second != 0 && container_.editWindow() != nullptr &&
        reinterpret_cast<unsigned long>(container_.editWindow()) == second) {
      detachField();
      container_.closeEditWindow(false);
    }
    // The gaining window may have been destroyed while the event was queued. The focus is set
    // after the close, since closing the field can itself shift it.
    if (first != 0 && IsWindow(reinterpret_cast<HWND>(first)))
      SetFocus(reinterpret_cast<HWND>(first));
    return;
  default:
    return;
  }
}

void CnrEditHandler::focusLost(IWindow *field, HWND__ *gainer) {
  if (field == nullptr || field != attachedField_)
    return;
  // A focus loss during key handling belongs to the commit already under way, which decides itself
  // whether the field closes.
  if (keyHandling_)
    return;
  // Clicked elsewhere: the field closes, nothing is sent, the focus stays
  // where the user put it.
  container_.postEvent(CNREDIT_REFOCUS, reinterpret_cast<unsigned long>(gainer),
                       reinterpret_cast<unsigned long>(container_.editWindow()));
}
