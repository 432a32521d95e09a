// MonitorCnrEditHandler: the cell editor of a monitor container. A value
// goes to the engine through its row; editing moves on between value rows.
#pragma once

#include "windows/cnr_edit_handler.hpp"

class MonitorContainer;
class SessionServices;

class MonitorCnrEditHandler : public CnrEditHandler {
public:
  explicit MonitorCnrEditHandler(MonitorContainer &container);

  bool commitValue(IContainerObject *object, IContainerColumn *column,
                   const std::string &text) override;
  void moveUp(IContainerObject *object, IContainerColumn *column) override;
  void moveDown(IContainerObject *object, IContainerColumn *column) override;
  void moveNext(IContainerObject *object, IContainerColumn *column) override;
  void movePrevious(IContainerObject *object, IContainerColumn *column) override;

private:
  void moveTo(IContainerObject *object, IContainerColumn *column, bool forward);

  SessionServices &services_;
};
