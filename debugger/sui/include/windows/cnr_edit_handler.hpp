// CnrEditHandler: edits one cell of a container in place. It takes the
// container's edit field, hands the new text to its subclass on Enter, Tab,
// Backtab, Up and Down, and moves editing on to the cell the subclass
// names. Each step runs from an event posted to the container, after the
// container has done with the key or the focus change.
#pragma once

#include "windows/data_window_event_handler.hpp"

#include <icnrhdr.hpp>
#include <ikeyboard.hpp>

#include <memory>
#include <string>

class IContainerColumn;
class IContainerControl;
class IContainerObject;

enum CnrEditEvent : unsigned long {
  CNREDIT_COMMIT = 1044,
  CNREDIT_KEY_UP = 1045,
  CNREDIT_KEY_DOWN = 1046,
  CNREDIT_KEY_TAB = 1047,
  CNREDIT_KEY_BACKTAB = 1048,
  CNREDIT_MOVE_UP = 1049,
  CNREDIT_MOVE_DOWN = 1050,
  CNREDIT_MOVE_NEXT = 1051,
  CNREDIT_MOVE_PREVIOUS = 1052,
  CNREDIT_DONE = 1053,
  CNREDIT_REFOCUS = 1054,
};

class CnrEditHandler : public IKeyboardHandler {
public:
  explicit CnrEditHandler(IContainerControl &container);
  ~CnrEditHandler() override;

  // Scrolls the cell into view and edits it, its whole text selected.
  void startEdit(IContainerObject *object, IContainerColumn *column);
  // Ends an edit in progress without taking its text (the field goes).
  void cancelEdit();

  // Applies TEXT to the cell; true when it was taken.
  virtual bool commitValue(IContainerObject *object, IContainerColumn *column,
                           const std::string &text);
  virtual void moveUp(IContainerObject *object, IContainerColumn *column);
  virtual void moveDown(IContainerObject *object, IContainerColumn *column);
  virtual void moveNext(IContainerObject *object, IContainerColumn *column);
  virtual void movePrevious(IContainerObject *object, IContainerColumn *column);

  IContainerControl &container() const { return container_; }

protected:
  bool virtualKeyPress(IKeyboardEvent &event) override;

private:
  class ContainerPart;
  class FocusPart;
  friend class ContainerPart;
  friend class FocusPart;
  bool commitIfChanged();
  void handleEvent(unsigned long id, unsigned long first, unsigned long second);
  void focusLost(IWindow *field, HWND__ *gainer);
  void detachField();

  IContainerControl &container_;
  bool keyHandling_ = false;
  IWindow *editField_ = nullptr;
  IWindow *attachedField_ = nullptr;
  IContainerObject *editedObject_ = nullptr;
  IContainerColumn *editedColumn_ = nullptr;
  std::string startText_, currentText_;
  std::unique_ptr<ContainerPart> containerPart_;
  std::unique_ptr<FocusPart> focusPart_;
};
