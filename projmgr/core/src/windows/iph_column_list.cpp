#include "iph_column_list.hpp"

#include <icnrcol.hpp>
#include <idll.hpp>
#include <iexcept.hpp>
#include <iphplat.hpp>
#include <iphtrace.hpp>

#include <cstdlib>
#include <sstream>

namespace {

struct ColumnKind {
  int key;
  unsigned long heading;
  IPHColumnElement::RecordField field;
  IPHColumnElement::DataKind kind;
};

constexpr ColumnKind kColumns[] = {
    {1, 67, IPHColumnElement::iconField, IPHColumnElement::iconData},
    {2, 68, IPHColumnElement::nameField, IPHColumnElement::textData},
    {3, 69, IPHColumnElement::writeDateField, IPHColumnElement::dateData},
    {4, 70, IPHColumnElement::writeTimeField, IPHColumnElement::timeData},
    {5, 74, IPHColumnElement::fullNameField, IPHColumnElement::textData},
    {6, 71, IPHColumnElement::extensionField, IPHColumnElement::textData},
    {7, 75, IPHColumnElement::creationDateField, IPHColumnElement::dateData},
    {8, 76, IPHColumnElement::creationTimeField, IPHColumnElement::timeData},
    {9, 77, IPHColumnElement::accessDateField, IPHColumnElement::dateData},
    {10, 78, IPHColumnElement::accessTimeField, IPHColumnElement::timeData},
    {11, 72, IPHColumnElement::attributesField, IPHColumnElement::textData},
    {12, 79, IPHColumnElement::locationField, IPHColumnElement::textData},
    {13, 73, IPHColumnElement::sizeField, IPHColumnElement::numberData},
    {14, 86, IPHColumnElement::hostnessField, IPHColumnElement::textData},
};

IString headingText(unsigned long id) {
  try {
    return IDynamicLinkLibrary(resourceFileName()).loadString(id);
  } catch (const IException &exception) {
    IPHTrace("IPHColumnElement::IPHColumnElement(int,IBase::Boolean)", 1, "IPHColumnElement")
        .write(exception);
    return IString();
  }
}

} // namespace

IPHColumnElement::IPHColumnElement(int key, bool visible)
    : key_(key), heading_("?"), field_(extensionField), kind_(textData), visible_(visible) {
  IPHTrace trace("IPHColumnElement::IPHColumnElement(int,IBase::Boolean)", 2, "IPHColumnElement");
  for (const ColumnKind &column : kColumns) {
    if (column.key != key)
      continue;
    heading_ = headingText(column.heading);
    field_ = column.field;
    kind_ = column.kind;
  }
}

std::unique_ptr<IContainerColumn> IPHColumnElement::GetColumnDefinition() const {
  IPHTrace trace("IPHColumnElement::GetColumnDefinition()", 2, "IPHColumnElement");
  auto column = std::make_unique<IContainerColumn>(static_cast<unsigned long>(field_));
  if (!visible_)
    column->hide();
  return column;
}

void IPHColumnElement::SetHeadingText(IContainerColumn *column) const {
  IPHTrace trace("IPHColumnElement::SetHeadingText(IContainerColumn*)", 2, "IPHColumnElement");
  column->setHeadingText(heading_.length() > 0 ? heading_.str() : std::string(" "));
}

IPHColList::IPHColList(IString columnOrder, int sortKey) {
  IPHTrace trace("IPHColList::IPHColList(IString,int)", 2, "IPHColList");
  if (columnOrder.length() == 0)
    columnOrder = defaultOrder;
  std::istringstream words(columnOrder.str());
  std::string key;
  while (words >> key) {
    std::string visibility;
    // A key without its visibility word is hidden.
    const bool visible = (words >> visibility) && std::strtol(visibility.c_str(), nullptr, 10) != 0;
    columns_.emplace_back(static_cast<int>(std::strtol(key.c_str(), nullptr, 10)), visible);
    if (columns_.back().GetKey() == sortKey) {
      columns_.back().setSorted(true);
      sortPosition_ = columns_.size();
    }
  }
}

IString IPHColList::ColumnOrder() const {
  IPHTrace trace("IPHColList::ColumnOrder()", 2, "IPHColList");
  if (columns_.empty()) {
    IPHTrace("IPHColList::ColumnOrder()", 1, "IPHColList")
        .write("Error creating string representing list of columns.  Default used.");
    return defaultOrder;
  }
  std::string text(columns_.size() * 5, ' ');
  size_t at = 0;
  for (const IPHColumnElement &column : columns_) {
    const std::string pair =
        std::to_string(column.GetKey()) + " " + (column.isVisible() ? "1" : "0") + " ";
    text.replace(at, std::min(pair.size(), text.size() - at), pair.substr(0, text.size() - at));
    at += pair.size();
  }
  return IString(text.c_str());
}

IString IPHColList::KeyAtIndex(int position) const {
  IPHTrace trace("IPHColList::KeyAtIndex(int)", 2, "IPHColList");
  return IString(elementAtPosition(static_cast<unsigned long>(position)).GetKey());
}

void IPHColList::reOrder(const unsigned long *order) {
  IPHTrace trace("IPHColList::reOrder(INumber*)", 2, "IPHColList");
  const size_t count = columns_.size();
  try {
    for (size_t i = 0; i < count; ++i) {
      if (order[i] < 1 || order[i] > count)
        ITHROW(IInvalidParameter("The column position does not exist."));
      columns_.push_back(columns_[order[i] - 1]);
    }
  } catch (IException &exception) {
    IPHTrace error("IPHColList::reOrder(INumber*)", 1, "IPHColList");
    error.write(exception);
    error.write("reOrder - Error adding new order to end of current order.");
    throw;
  }
  columns_.erase(columns_.begin(), columns_.begin() + static_cast<long>(count));
}

void IPHColList::setVisibilityAt(unsigned long position, bool visible) {
  IPHTrace trace("IPHColList::setVisibilityAt(INumber&,IBase::Boolean)", 2, "IPHColList");
  if (position < 1 || position > columns_.size()) {
    IPHTrace("IPHColList::setVisibilityAt(INumber&,IBase::Boolean)", 1, "IPHColList")
        .write("Error updating column visibility.");
    return;
  }
  columns_[position - 1].setVisibility(visible);
}

unsigned long IPHColList::getSortColumn() const {
  IPHTrace trace("IPHColList::getSortColumn()", 2, "IPHColList");
  if (sortPosition_ < 1 || sortPosition_ > columns_.size()) {
    IPHTrace("IPHColList::getSortColumn()", 1, "IPHColList")
        .write("Error in determining column to sort by");
    return 0;
  }
  if (columns_[sortPosition_ - 1].isSorted())
    return sortPosition_;
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].isSorted())
      return i + 1;
  return 0;
}

void IPHColList::setSortedAt(unsigned long position, bool sorted) {
  IPHTrace trace("IPHColList::setSortedAt(INumber&,IBase::Boolean)", 2, "IPHColList");
  IPHTrace log("IPHColList::setSortedAt(INumber&,IBase::Boolean)", 1, "IPHColList");
  for (size_t i = 0; i + 1 < position && i < columns_.size(); ++i)
    log.write("setSortAt flag: " + IString(columns_[i].isSorted() ? 1 : 0));
  if (position < 1 || position > columns_.size()) {
    log.write("Error updating column to sort by.");
    return;
  }
  columns_[position - 1].setSorted(sorted);
  if (sorted)
    sortPosition_ = position;
}
