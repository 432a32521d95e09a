// The settings pages of the details view: the columns shown and their
// order, and the sort column and direction.
#include "iph_settings_dialog.hpp"

#include <iphtrace.hpp>

#include <idll.hpp>

#include <algorithm>

namespace {

// The column list of PROJECT's window; null without a window.
IPHColList *columnsOf(const IPHProject::Ptr &project) {
  return project->window() != nullptr ? &project->window()->columns() : nullptr;
}

} // namespace

// ---- Columns ----

IPHSettingsDialog::ColumnsPage::ColumnsPage(unsigned long id, IWindow *parent, IWindow *owner,
                                            const IPHResource &resources)
    : IPHSettingsPage(id, parent, owner, resources), client_(2071, this, this),
      group_(2072, &client_, &client_), label_(2070, &client_, &client_),
      buttons_(2073, &client_, &client_), up_(2067, &buttons_, &buttons_),
      down_(2068, &buttons_, &buttons_),
      list_(2069, &client_, &client_, IRectangle(), IControl::tabStop | IListBox::multipleSelect) {
  IPHTrace trace("IPHSettingsDialog::ColumnsPage::ColumnsPage(unsigned long,IWindow*,IWindow*,"
                 "const IPHResource&)",
                 2, "IPHSettingsDialog::ColumnsPage");
  saved_.reserve(100);
  ISelectHandler::handleEventsFor(&list_);
  setClient(&client_);
  label_.setText(resources.loadString(81).data());
  up_.setText(resources.loadString(82).data());
  down_.setText(resources.loadString(83).data());
  list_.setMinimumSize(ISize(200, 15 * IListBox::itemHeight));
  client_.addToCell(&group_, 1, 1, 6, 11)
      .addToCell(&label_, 3, 3)
      .addToCell(&list_, 3, 4, 1, 5)
      .addToCell(&buttons_, 5, 4, 1, 4);
  client_.setRowHeight(4, IMultiCellCanvas::defaultCell().height(), true);
  client_.setColumnWidth(3, IMultiCellCanvas::defaultCell().width(), true);
}

IPHSettingsDialog::ColumnsPage::~ColumnsPage() {
  ISelectHandler::stopHandlingEventsFor(&list_);
  clearPage();
}

void IPHSettingsDialog::ColumnsPage::clearPage() {
  IPHTrace trace("IPHSettingsDialog::ColumnsPage::clearPage()", 2,
                 "IPHSettingsDialog::ColumnsPage");
  loaded_.clear();
}

void IPHSettingsDialog::ColumnsPage::load(IPHProject::Ptr project) {
  IPHTrace trace("IPHSettingsDialog::ColumnsPage::load(IPHProject::Ptr)", 2,
                 "IPHSettingsDialog::ColumnsPage");
  saved_.clear();
  IPHColList *columns = columnsOf(project);
  const unsigned long count = columns != nullptr ? columns->numberOfElements() : 0;
  loaded_.assign(count, 0);
  list_.removeAll();
  saved_.clear();
  for (unsigned long i = 1; i <= count; ++i) {
    const IPHColumnElement &element = columns->elementAtPosition(i);
    list_.addAsLast(element.heading().data());
    if (element.isVisible())
      list_.selectItem(i - 1);
    loaded_[i - 1] = i;
  }
  changed_ = 0;
  list_.setTop(0);
}

bool IPHSettingsDialog::ColumnsPage::selected(ISelectEvent &) {
  IPHTrace trace("IPHSettingsDialog::ColumnsPage::selected(IControlEvent&)", 2,
                 "IPHSettingsDialog::ColumnsPage");
  if (!moving_)
    noteSelection();
  return false;
}

void IPHSettingsDialog::ColumnsPage::noteSelection() {
  std::vector<unsigned long> now;
  for (unsigned long i = 0; i < list_.count(); ++i)
    if (list_.isSelected(i))
      now.push_back(i);
  size_t cursor = 0;
  bool found = false;
  size_t i = 0;
  while (i < saved_.size() && !found) {
    if (cursor < now.size()) {
      if (now[cursor] == saved_[i]) {
        ++cursor;
      } else if (cursor + 1 < now.size() && now[cursor + 1] == saved_[i]) {
        lastChanged_ = now[cursor];
        saved_.insert(saved_.begin() + static_cast<long>(i), now[cursor]);
        found = true;
      } else {
        lastChanged_ = saved_[i];
        saved_.erase(saved_.begin() + static_cast<long>(i));
        found = true;
      }
    } else {
      lastChanged_ = saved_[i];
      saved_.erase(saved_.begin() + static_cast<long>(i));
      found = true;
    }
    ++i;
  }
  if (!found && cursor < now.size()) {
    lastChanged_ = now[cursor];
    saved_.push_back(now[cursor]);
    found = true;
  }
  changed_ = found ? 1 : 0;
}

bool IPHSettingsDialog::ColumnsPage::RecalibrateSavedSelections(unsigned long index) {
  IPHTrace trace("IPHSettingsDialog::ColumnsPage::RecalibrateSavedSelections(unsigned long)", 2,
                 "IPHSettingsDialog::ColumnsPage");
  const auto at = std::lower_bound(saved_.begin(), saved_.end(), index);
  if (at == saved_.end())
    saved_.push_back(index);
  else if (*at == index)
    saved_.erase(at);
  else
    saved_.insert(at, index);
  return true;
}

void IPHSettingsDialog::ColumnsPage::move(bool up) {
  const unsigned long k = lastChanged_;
  if (up ? k == 0 : k + 1 >= list_.count())
    return;
  const unsigned long to = up ? k - 1 : k + 1;
  const std::string text = list_.itemText(k);
  const bool wasSelected = list_.isSelected(k);
  moving_ = true;
  list_.remove(k);
  list_.add(to, text.c_str());
  moving_ = false;
  std::swap(loaded_[k], loaded_[to]);
  RecalibrateSavedSelections(k);
  // The item comes back unselected: selecting it raises the selection
  // event that records it at its new place; leaving it so changes nothing
  // the list reports, and the page notes it itself.
  if (wasSelected)
    list_.selectItem(to, true);
  else
    noteSelection();
  lastChanged_ = to;
  changed_ = 1;
}

bool IPHSettingsDialog::ColumnsPage::moveUp() {
  IPHTrace trace("IPHSettingsDialog::ColumnsPage::moveUp()", 2, "IPHSettingsDialog::ColumnsPage");
  move(true);
  list_.setFocus();
  return true;
}

bool IPHSettingsDialog::ColumnsPage::moveDown() {
  IPHTrace trace("IPHSettingsDialog::ColumnsPage::moveDown()", 2, "IPHSettingsDialog::ColumnsPage");
  move(false);
  list_.setFocus();
  return true;
}

int IPHSettingsDialog::ColumnsPage::save(IPHProject::Ptr project) {
  IPHTrace trace("IPHSettingsDialog::ColumnsPage::save(IPHProject::Ptr)", 2,
                 "IPHSettingsDialog::ColumnsPage");
  IPHColList *columns = columnsOf(project);
  if (changed_ == 0 || columns == nullptr)
    return 0;
  columns->reOrder(loaded_.data());
  for (unsigned long a = 0; a < list_.count(); ++a)
    columns->setVisibilityAt(a + 1, list_.isSelected(a));
  project->ColumnOrder(columns->ColumnOrder());
  return 1;
}

void IPHSettingsDialog::ColumnsPage::takeFocus() { list_.setFocus(); }

// ---- Sort ----

IPHSettingsDialog::SortPage::SortPage(unsigned long id, IWindow *parent, IWindow *owner,
                                      const IPHResource &resources)
    : IPHSettingsPage(id, parent, owner, resources), client_(2077, this, this),
      group_(2078, &client_, &client_), label_(2076, &client_, &client_),
      list_(2075, &client_, &client_),
      ascending_(2079, &client_, &client_, IRectangle(), IControl::tabStop | IControl::group),
      descending_(2080, &client_, &client_) {
  IPHTrace trace("IPHSettingsDialog::SortPage::SortPage(unsigned long,IWindow*,IWindow*,const "
                 "IPHResource&)",
                 2, "IPHSettingsDialog::SortPage");
  setClient(&client_);
  label_.setText(resources.loadString(88).data());
  ascending_.setText(resources.loadString(89).data());
  descending_.setText(resources.loadString(90).data());
  ascending_.select();
  list_.setMinimumSize(ISize(200, 15 * IListBox::itemHeight));
  client_.addToCell(&group_, 1, 1, 6, 11)
      .addToCell(&label_, 3, 3)
      .addToCell(&list_, 3, 4, 1, 4)
      .addToCell(&ascending_, 3, 9)
      .addToCell(&descending_, 3, 10);
  client_.setRowHeight(4, IMultiCellCanvas::defaultCell().height(), true);
  client_.setColumnWidth(3, IMultiCellCanvas::defaultCell().width(), true);
}

IPHSettingsDialog::SortPage::~SortPage() = default;

void IPHSettingsDialog::SortPage::load(IPHProject::Ptr project) {
  IPHTrace trace("IPHSettingsDialog::SortPage::load(IPHProject::Ptr)", 2,
                 "IPHSettingsDialog::SortPage");
  previous_ = noItem;
  IPHColList *columns = columnsOf(project);
  list_.removeAll();
  excluded_ = 100;
  const unsigned long count = columns != nullptr ? columns->numberOfElements() : 0;
  for (unsigned long i = 1; i <= count; ++i) {
    const IPHColumnElement &element = columns->elementAtPosition(i);
    if (element.GetKey() == 1) {
      excluded_ = i - 1;
      continue;
    }
    list_.addAsLast(element.heading().data());
    if (element.isSorted()) {
      previous_ = i - 1;
      list_.select(static_cast<long>(i >= excluded_ ? i - 2 : i - 1));
      trace.write("Found column previously sorted on");
    }
  }
  (project->SortAscending() != 0 ? ascending_ : descending_).select();
}

int IPHSettingsDialog::SortPage::save(IPHProject::Ptr project) {
  IPHTrace trace("IPHSettingsDialog::SortPage::save(IPHProject::Ptr)", 2,
                 "IPHSettingsDialog::SortPage");
  int result = 0;
  unsigned long chosen = static_cast<unsigned long>(list_.selection());
  if (chosen != noItem && chosen >= excluded_)
    ++chosen;
  trace.write("Sort old col: " + IString(previous_) + " new: " + IString(chosen));
  IPHColList *columns = columnsOf(project);
  if (chosen != previous_ && columns != nullptr) {
    if (previous_ != noItem) {
      columns->setSortedAt(previous_ + 1, false);
      trace.write("Not Sorted on: " +
                  IString(columns->elementAtPosition(previous_ + 1).isSorted() ? 1 : 0));
    }
    if (chosen != noItem) {
      columns->setSortedAt(chosen + 1, true);
      const IPHColumnElement &element = columns->elementAtPosition(chosen + 1);
      trace.write("Sorted on: " + IString(element.isSorted() ? 1 : 0));
      project->ColumnSortKey(element.GetKey());
    }
    result = 1;
  }
  const bool ascending = ascending_.isSelected();
  if (ascending != (project->SortAscending() != 0))
    result = 1;
  project->SortAscending(ascending);
  return result;
}

void IPHSettingsDialog::SortPage::takeFocus() { list_.setFocus(); }
