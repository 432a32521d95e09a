// The project window's column list: one element per details-view column in
// display order, stored as "key visibility " pairs padded to five
// characters a column, with the position of the sort column.
#pragma once

#include <istring.hpp>

#include <memory>
#include <vector>

class IContainerColumn;

class IPHColumnElement {
public:
  // The field of a container record that a column shows.
  enum RecordField {
    iconField,
    nameField,
    writeDateField,
    writeTimeField,
    fullNameField,
    extensionField,
    creationDateField,
    creationTimeField,
    accessDateField,
    accessTimeField,
    attributesField,
    locationField,
    sizeField,
    hostnessField
  };
  // How the container shows and compares a column's values.
  enum DataKind { iconData, textData, dateData, timeData, numberData };

  IPHColumnElement(int key, bool visible);

  int GetKey() const { return key_; }
  RecordField GetOffset() const { return field_; }
  DataKind dataKind() const { return kind_; }
  const IString &heading() const { return heading_; }
  bool isVisible() const { return visible_; }
  void setVisibility(bool visible) { visible_ = visible; }
  bool isSorted() const { return sorted_; }
  void setSorted(bool sorted) { sorted_ = sorted; }

  // A new column of the record field, hidden when the element is.
  std::unique_ptr<IContainerColumn> GetColumnDefinition() const;
  // The heading, a single blank when it is empty.
  void SetHeadingText(IContainerColumn *column) const;

private:
  int key_;
  IString heading_;
  RecordField field_;
  DataKind kind_;
  bool visible_;
  bool sorted_ = false;
};

class IPHColList {
public:
  static constexpr const char *defaultOrder =
      "1 1 2 1 3 1 4 1 6 1 7 1 8 1 9 1 10 1 11 1 12 1 13 1 14 1";

  // COLUMNORDER empty: the default columns. The element of SORTKEY is the
  // sort column.
  IPHColList(IString columnOrder, int sortKey);

  IString ColumnOrder() const;
  // The key at 1-based POSITION in decimal.
  IString KeyAtIndex(int position) const;
  // The columns at the 1-based positions ORDER[0] to ORDER[n - 1], n the
  // number of columns, become the list; raises IInvalidParameter for a
  // position that does not exist (the copies made so far then follow the
  // old columns).
  void reOrder(const unsigned long *order);
  void setVisibilityAt(unsigned long position, bool visible);
  // Position of the sort column; 0 when none.
  unsigned long getSortColumn() const;
  void setSortedAt(unsigned long position, bool sorted);

  unsigned long numberOfElements() const { return static_cast<unsigned long>(columns_.size()); }
  // 1-based.
  const IPHColumnElement &elementAtPosition(unsigned long position) const {
    return columns_.at(position - 1);
  }
  unsigned long sortPosition() const { return sortPosition_; }
  bool sortEnabled() const { return sortEnabled_; }
  void setSortEnabled(bool on) { sortEnabled_ = on; }
  bool refreshOn() const { return refreshOn_; }
  void setRefreshOn(bool on) { refreshOn_ = on; }

private:
  std::vector<IPHColumnElement> columns_;
  unsigned long sortPosition_ = 1;
  bool sortEnabled_ = false;
  bool refreshOn_ = false;
};
