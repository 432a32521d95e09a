// StorageCnrEditHandler: the cell editor of a storage container. A text
// committed in an address cell moves the view, one in a contents cell
// writes the storage; editing moves on across rows and columns.
#pragma once

#include "windows/cnr_edit_handler.hpp"

class StorageContainer;

class StorageCnrEditHandler : public CnrEditHandler {
public:
  explicit StorageCnrEditHandler(StorageContainer &container);

  bool commitValue(IContainerObject *object, IContainerColumn *column,
                   const std::string &text) override;
  void moveUp(IContainerObject *object, IContainerColumn *column) override;
  void moveDown(IContainerObject *object, IContainerColumn *column) override;
  void moveNext(IContainerObject *object, IContainerColumn *column) override;
  void movePrevious(IContainerObject *object, IContainerColumn *column) override;

private:
  void editAt(IContainerObject *object, IContainerColumn *column);
  StorageContainer &storage_;
};
