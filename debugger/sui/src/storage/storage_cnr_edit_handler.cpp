// The storage container's cell editor.
#include "storage_cnr_edit_handler.hpp"

#include "storage/storage_container.hpp"

#include <algorithm>

// Works out which cell is edited next and passes committed text on to the container. The moves go
// through editAt, which does nothing for a null row or column, so a step above the first row or
// below the last opens no editor. Neighbours are taken from the container's own row and column
// lists, so the order on show there decides the path.
StorageCnrEditHandler::StorageCnrEditHandler(StorageContainer &container)
    : CnrEditHandler(container), storage_(container) {}

bool StorageCnrEditHandler::commitValue(IContainerObject *object, IContainerColumn *column,
                                        const std::string &text) {
  return storage_.commitText(object, column, text);
}

void StorageCnrEditHandler::editAt(IContainerObject *object, IContainerColumn *column) {
  if (object == nullptr || column == nullptr)
    return;
  // The container learns the cell before the editor opens on it, the order its own editCell and
  // enterRow keep too.
  storage_.noteEditCell(object, column);
  startEdit(object, column);
}

namespace {

// The index is signed so that a step above the first row gives -1 and is refused. With three rows,
// a step of 1 from index 2 gives 3 and null.
IContainerObject *neighbourRow(const IContainerControl &container, IContainerObject *object,
                               long step) {
  const auto &rows = container.rows();
  const auto at = std::find(rows.begin(), rows.end(), object);
  if (at == rows.end())
    return nullptr;
  const long index = static_cast<long>(at - rows.begin()) + step;
  return index >= 0 && index < static_cast<long>(rows.size()) ? rows[size_t(index)] : nullptr;
}

} // namespace

void StorageCnrEditHandler::moveUp(IContainerObject *object, IContainerColumn *column) {
  editAt(neighbourRow(storage_, object, -1), column);
}

void StorageCnrEditHandler::moveDown(IContainerObject *object, IContainerColumn *column) {
  editAt(neighbourRow(storage_, object, 1), column);
}

// Goes right along the row, then to the first column of the row below. A column that is not in the
// list ends the move, which also keeps front() away from an empty list.
void StorageCnrEditHandler::moveNext(IContainerObject *object, IContainerColumn *column) {
  const auto &columns = storage_.columns();
  const auto at = std::find(columns.begin(), columns.end(), column);
  if (at == columns.end())
    return;
  if (at + 1 != columns.end())
    editAt(object, *(at + 1));
  else
    editAt(neighbourRow(storage_, object, 1), columns.front());
}

// The mirror of moveNext: from the first column it goes to the last column of the row above.
void StorageCnrEditHandler::movePrevious(IContainerObject *object, IContainerColumn *column) {
  const auto &columns = storage_.columns();
  const auto at = std::find(columns.begin(), columns.end(), column);
  if (at == columns.end())
    return;
  if (at != columns.begin())
    editAt(object, *(at - 1));
  else
    editAt(neighbourRow(storage_, object, -1), columns.back());
}
