// The rows of a monitor: items built from the toolkit's tree, expanded and
// collapsed in pages of elementLimit elements.
#include "monitors/monitor_items.hpp"

#include "bindings/module_part_tks.hpp"
#include "dialogs/dialog_manager.hpp"
#include "dialogs/number_entry_dialog.hpp"
#include "monitors/monitor_container.hpp"
#include "services/error_reporting.hpp"
#include "services/shown_path.hpp"
#include "services/session_services.hpp"

#include <icnrobj.hpp>
#include <orxdunf1.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <unordered_map>

namespace {

// Holds the page size for the whole program. 0 means not read yet, which elementLimit() relies on.
int32_t &limit() {
  static int32_t value = 0;
  return value;
}

// The row of an item: its texts are the item's, kept in its fields.
class MonitorRow : public IContainerObject {
public:
  explicit MonitorRow(MonitorItem &item) : item_(item) {}
  MonitorItem &item() const { return item_; }

private:
  // The row refers to its item without owning it, so it must not outlive it; the item's destructor
  // takes the row out of the container.
  MonitorItem &item_;
};

// Fills up with blanks to valueWidth and leaves longer texts uncut. The blanks count in the widths
// that preferredSize() works out.
std::string padded(std::string text) {
  if (text.size() < MonitorItem::valueWidth)
    text.append(MonitorItem::valueWidth - text.size(), ' ');
  return text;
}

} // namespace

// A positive whole number is taken as it is, so "30" gives 30. "0", "-5", "12x" and a number too
// large for 32 bits all give 50, as does an unset variable. The result is above 0 in every case,
// so elementLimit() reads the environment just once.
void readElementLimit() {
  const char *text = get_prefixed_env("NUMBEROFELEMENTS");
  int32_t value = 0;
  if (text != nullptr) {
    const char *end = text + std::char_traits<char>::length(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    // Not a number, a number too large or trailing characters: the default.
    if (error != std::errc() || stop != end)
      value = 0;
  }
  limit() = value > 0 ? value : 50;
}

int32_t elementLimit() {
  if (limit() == 0)
    readElementLimit();
  return limit();
}

// Each text is loaded on first use and kept. References into a std::map stay valid when more texts
// are added, so callers may hold on to the result.
const std::string &monitorText(int number) {
  static std::map<int, std::string> texts;
  auto found = texts.find(number);
  if (found == texts.end())
    found = texts.emplace(number, resourceText(number)).first;
  return found->second;
}

// ---- MonitorItem ----

uint8_t MonitorItem::kindOf(uint8_t nodeKind) {
  // Any node kind other than 3, 8 and 5 counts as a structure, and so becomes a row that can be
  // expanded but not edited.
  switch (nodeKind) {
  case 3:
    return scalar;
  case 8:
    return pointer;
  case 5:
    return array;
  default:
    return structure;
  }
}

// The cast gives null for a null row and for a row of another class, so callers can pass on
// whatever the container returns.
MonitorItem *MonitorItem::ofRow(IContainerObject *row) {
  auto *held = dynamic_cast<MonitorRow *>(row);
  return held != nullptr ? &held->item() : nullptr;
}

// Texts are built while row_ is still null, so updateRow() does nothing until the row exists and
// is then filled once. The container takes over the row and row_ merely points to it. Without a
// node the item is the monitor's root.
MonitorItem::MonitorItem(MonitorContainerEntry &entry, MonitorItem *parent, tk_tree_node *node,
                         Place place)
    : entry_(entry), parent_(parent), toolkit_(entry.container().services()) {
  if (node == nullptr)
    node = toolkit_.root(entry_.monitor().monitorId());
  kind_ = kindOf(toolkit_.nodeKind(node));
  buildNameText(toolkit_.nodeName(node));
  readRepresentations(node);
  if (kind_ == scalar || kind_ == pointer) {
    uint32_t representation = 0;
    valueText_ = padded(toolkit_.valueAndRepresentation(node, representation));
    currentRep_ = static_cast<int32_t>(representation);
  }
  buildDescription();
  if (parent_ == nullptr)
    statusText_ = monitorText(TEXT_MONITOR_ENABLED);
  MonitorContainer &container = entry_.container();
  auto made = std::make_unique<MonitorRow>(*this);
  row_ = made.get();
  updateRow();
  if (place.atEnd)
    container.addObject(std::move(made));
  else
    container.addObjectAfter(std::move(made), place.after != nullptr ? place.after->row_ : nullptr);
  // Only a root expands itself here. A nested item is not yet in its parent's children_ while it
  // is being constructed, so currentNode() could not find it; showElements() of the parent opens
  // such items after storing them.
  if (parent_ == nullptr && (kind_ == structure || kind_ == array))
    showElements(node, 1);
}

// The children go first and take their rows along. The container is asked whether it still holds
// the row, and an edit window open on it is closed before the row is removed.
MonitorItem::~MonitorItem() {
  children_.clear();
  MonitorContainer &container = entry_.container();
  if (row_ != nullptr && container.containsObject(row_)) {
    if (container.editObject() == row_)
      container.closeEditWindow(false);
    container.removeObject(row_);
  }
}

// reps_ stays empty for structures and for items with representation 1 as their sole choice, and
// nextRepresentation() then does nothing. For scalars and pointers the constructor sets
// currentRep_ again when it reads the value.
void MonitorItem::readRepresentations(tk_tree_node *node) {
  reps_.clear();
  currentRep_ = 0;
  if (kind_ == structure)
    return;
  MonitorTK::RepresentationInfo info =
      toolkit_.representationInfo(entry_.monitor().monitorId(), node);
  // Only representation 1 is no choice at all.
  if (info.allowed.size() == 1 && info.allowed[0] == 1)
    return;
  reps_ = std::move(info.allowed);
  currentRep_ = static_cast<int32_t>(info.current);
}

// Counts the ancestors on top of the monitor's own indent. A pointer at depth 1 that is
// dereferenced passes on indent 2, so the new monitor's top row has depth 2.
int MonitorItem::depth() const {
  int levels = entry_.monitor().indent();
  for (const MonitorItem *up = parent_; up != nullptr; up = up->parent_)
    ++levels;
  return levels;
}

// Two blanks for each level, then a marker of two characters. Nested scalars get two blanks in
// place of the marker so that the names line up: at depth 1 an array reads "  + a" and a scalar "
// x".
void MonitorItem::buildNameText(const std::string &name) {
  std::string text(static_cast<size_t>(depth()) * 2, ' ');
  switch (kind_) {
  case pointer:
    text += "> ";
    break;
  case structure:
  case array:
    text += expanded_ ? "- " : "+ ";
    break;
  default:
    if (parent_ != nullptr)
      text += "  ";
    break;
  }
  nameText_ = text + name;
  updateRow();
}

// Changes the first match only. The marker stands before the name, so that match is the marker as
// long as the item still shows the old one; a '+' or '-' within the name is then left alone.
void MonitorItem::flipMarker(char from, char to) {
  const size_t at = nameText_.find(from);
  if (at != std::string::npos)
    nameText_[at] = to;
  updateRow();
}

void MonitorItem::setStatusText(const std::string &text) {
  statusText_ = text;
  updateRow();
}

// Only the top row has a location text. The entry is named only when the context has one, and the
// thread number is followed by the expression in parentheses.
void MonitorItem::buildDescription() {
  if (parent_ != nullptr) {
    locationText_.clear();
    return;
  }
  const MonitorTK::Context &context = entry_.context();
  std::string text = monitorText(TEXT_MONITOR_MODULE) + ": " + shownPath(entry_.moduleName()) + " " +
                     monitorText(TEXT_MONITOR_PART) + ": " + entry_.partName() + " ";
  if (context.contextEntry != 0)
    text += monitorText(TEXT_MONITOR_ENTRY) + ": " + entry_.entryName() + " ";
  text += monitorText(TEXT_MONITOR_LINE) + ": " + std::to_string(context.location.line) + " " +
          monitorText(TEXT_MONITOR_THREAD) + ": " + std::to_string(context.thread) + "(" +
          entry_.expression() + ")";
  locationText_ = std::move(text);
}

void MonitorItem::updateRow() {
  if (row_ == nullptr)
    return;
  row_->setFieldText(MonitorContainer::nameField, nameText_);
  row_->setFieldText(MonitorContainer::valueField, valueText_);
  row_->setFieldText(MonitorContainer::statusField, statusText_);
  row_->setFieldText(MonitorContainer::locationField, locationText_);
}

// Items keep no tree node; they find it by walking down from the root by position. In an array
// shown from element 51, the child at index 2 is item 2 + 51 = 53. The result is null if an item
// is not among its parent's children.
tk_tree_node *MonitorItem::currentNode() {
  std::vector<MonitorItem *> path;
  for (MonitorItem *at = this; at != nullptr; at = at->parent_)
    path.push_back(at);
  tk_tree_node *node = toolkit_.root(entry_.monitor().monitorId());
  // From the root's child down to this item.
  for (size_t i = path.size() - 1; i-- > 0;) {
    MonitorItem *upper = path[i + 1];
    MonitorItem *item = path[i];
    const auto &siblings = upper->children_;
    const auto at = std::find_if(siblings.begin(), siblings.end(),
                                 [item](const auto &child) { return child.get() == item; });
    if (at == siblings.end())
      return nullptr;
    const auto position = static_cast<int32_t>(at - siblings.begin());
    node = toolkit_.nthItem(node, static_cast<uint16_t>(position + upper->firstElement_));
  }
  return node;
}

// Opens one page of elements from first on, counted from 1, and also opens those elements whose
// children are already in the tree. It expects a collapsed item without children, since it appends
// to children_.
void MonitorItem::showElements(tk_tree_node *node, int32_t first) {
  MonitorContainer &container = entry_.container();
  const uint32_t token = container.setRefreshOffPaired();
  const uint16_t monitorId = entry_.monitor().monitorId();
  firstElement_ = first;
  const auto total = static_cast<int32_t>(toolkit_.itemCount(node));
  // With 120 elements and a limit of 50, a page from 101 shows min(120 - 101 + 1, 50) = 20
  // elements and fetches 101 to 120.
  shownCount_ = std::max(0, std::min(total - first + 1, elementLimit()));
  toolkit_.fetchItems(monitorId, toolkit_.nodeId(node), static_cast<uint32_t>(first),
                      static_cast<uint32_t>(first + shownCount_ - 1));
  tk_tree_node *parentNode = currentNode();
  // The row added last. Each new row goes directly after it, so the grandchildren's rows come to
  // stand between their parent and its next sibling.
  MonitorItem *predecessor = this;
  for (int32_t i = 0; i < shownCount_; ++i) {
    tk_tree_node *childNode = toolkit_.nthItem(parentNode, static_cast<uint16_t>(i + first));
    children_.push_back(
        std::make_unique<MonitorItem>(entry_, this, childNode, Place::following(predecessor)));
    MonitorItem &child = *children_.back();
    predecessor = &child;
    if (child.kind_ != structure && child.kind_ != array)
      continue;
    // This works only because the child is already in children_, where currentNode() looks for it.
    // Its children are taken from the tree without a fetch, and structures among them stay
    // collapsed.
    tk_tree_node *own = child.currentNode();
    const int32_t count = toolkit_.childCount(own);
    if (count <= 0)
      continue;
    child.shownCount_ = std::min(count, elementLimit());
    for (int32_t j = 1; j <= child.shownCount_; ++j) {
      tk_tree_node *grandchild = toolkit_.nthChild(own, static_cast<uint16_t>(j));
      child.children_.push_back(
          std::make_unique<MonitorItem>(entry_, &child, grandchild, Place::following(predecessor)));
      predecessor = child.children_.back().get();
    }
    child.expanded_ = true;
    child.flipMarker('+', '-');
  }
  expanded_ = true;
  flipMarker('+', '-');
  container.setRefreshOnPaired(token);
}

void MonitorItem::hideElements(tk_tree_node *node) {
  MonitorContainer &container = entry_.container();
  const uint32_t token = container.setRefreshOffPaired();
  // Must come before the resets below, since it needs the range still shown. Clearing children_
  // then removes their rows.
  toolkit_.dropItems(entry_.monitor().monitorId(), toolkit_.nodeId(node),
                     static_cast<uint32_t>(firstElement_), static_cast<uint32_t>(shownCount_));
  children_.clear();
  expanded_ = false;
  firstElement_ = 0;
  shownCount_ = 0;
  flipMarker('-', '+');
  container.setRefreshOnPaired(token);
}

bool MonitorItem::refused() const {
  if (!entry_.isEnabled() || entry_.container().services().isRequestPending()) {
    beep();
    return true;
  }
  return false;
}

// A double click in column 2 edits a scalar or pointer. In column 1 it dereferences a pointer and
// toggles a structure or array; other cells do nothing.
void MonitorItem::activateColumn(int column) {
  if (refused())
    return;
  switch (kind_) {
  case scalar:
    if (column == 2)
      editValue();
    return;
  case pointer:
    if (column == 1)
      dereference();
    else if (column == 2)
      editValue();
    return;
  default:
    // collapse() returns false when the item is already collapsed, and only then is it expanded,
    // so one call changes the state once.
    if (column == 1 && !collapse())
      expand();
    return;
  }
}

void MonitorItem::activate() {
  if (refused())
    return;
  if (kind_ == scalar || kind_ == pointer) {
    editValue();
    return;
  }
  if (!collapse())
    expand();
}

bool MonitorItem::expand() {
  if ((kind_ != structure && kind_ != array) || expanded_)
    return false;
  // A collapsed item starts again from its first element.
  showElements(currentNode(), 1);
  return true;
}

bool MonitorItem::collapse() {
  if ((kind_ != structure && kind_ != array) || !expanded_)
    return false;
  hideElements(currentNode());
  return true;
}

// The pointer's target becomes a monitor of its own, one level deeper, instead of a child of this
// item.
bool MonitorItem::dereference() {
  if (kind_ != pointer)
    return false;
  MonitorContainer &container = entry_.container();
  MonitorEntry &monitor = entry_.monitor();
  return monitor.model().dereference(monitor, currentNode(), container.owner(), depth() + 1);
}

void MonitorItem::editValue() { entry_.container().editValue(*this); }

bool MonitorItem::setValue(const std::string &text) {
  return toolkit_.setValue(entry_.monitor().monitorId(), currentNode(),
                           static_cast<uint16_t>(currentRep_), text) != 0;
}

void MonitorItem::nextRepresentation() {
  if (reps_.empty())
    return;
  // The current number serves as the index of the next choice. With choices 1, 2 and 3, a current
  // 1 picks reps_[1], which is 2, and a current 3 is past the end and goes back to reps_[0], which
  // is 1.
  const auto at = static_cast<size_t>(currentRep_);
  setRepresentation(at < reps_.size() ? reps_[at] : reps_[0]);
}

// Only the toolkit is told here. For a scalar or pointer, currentRep_ and the text follow when
// refresh() reads the value again.
void MonitorItem::setRepresentation(uint32_t representation) {
  tk_tree_node *node = currentNode();
  if (node == nullptr)
    return;
  toolkit_.setNodeRepresentation(entry_.monitor().monitorId(), node, reps_, representation);
}

void MonitorItem::showElementRange() {
  requestedFirst_ = firstElement_;
  tk_tree_node *node = currentNode();
  DialogManager *manager = entry_.container().services().dialogManager();
  if (node == nullptr || manager == nullptr)
    return;
  // The dialog starts at the current first element and accepts 1 up to the number of elements. A
  // result of 0 or an unchanged number leaves the page as it is.
  NumberEntryValue value{firstElement_, firstElement_};
  const NumberRange range{1, static_cast<int32_t>(toolkit_.itemCount(node))};
  if (manager->openNumberEntryDialog(&entry_.container().ownerWindow(), value, range) == 0)
    return;
  requestedFirst_ = value.accepted;
  if (requestedFirst_ == firstElement_)
    return;
  MonitorContainer &container = entry_.container();
  // This outer pair spans both steps, so the empty state between hiding and showing is not
  // painted. The node is looked up again after the old page is dropped.
  const uint32_t token = container.setRefreshOffPaired();
  hideElements(node);
  showElements(currentNode(), requestedFirst_);
  container.setRefreshOnPaired(token);
}

bool MonitorItem::hasMoreElementsThanShown() {
  if (children_.empty())
    return false;
  // Compares with the limit and not with the rows shown, so the last 20 of 120 elements still
  // count as a part and another page can be chosen. The wider type keeps the comparison free of
  // sign trouble.
  return static_cast<int64_t>(toolkit_.itemCount(currentNode())) > elementLimit();
}

bool MonitorItem::hasSelectedArrayAncestor(const std::vector<MonitorItem *> &selection) const {
  for (const MonitorItem *up = parent_; up != nullptr; up = up->parent_)
    if (up->kind_ == array && std::find(selection.begin(), selection.end(), up) != selection.end())
      return true;
  return false;
}

// Structures are passed over, as they have no representation. One item inside an array that is
// also selected refuses the whole selection, and an empty selection or one of structures alone
// gives false.
bool MonitorItem::canChangeRepresentation(const std::vector<MonitorItem *> &selection) {
  bool any = false;
  for (const MonitorItem *item : selection) {
    if (item->kind_ == structure)
      continue;
    if (item->hasSelectedArrayAncestor(selection))
      return false;
    any = true;
  }
  return any;
}

void MonitorItem::refresh(tk_tree_node *node, bool withNames) {
  const uint8_t kind = kindOf(toolkit_.nodeKind(node));
  if (kind != kind_) {
    // Both calls destroy this item and put a new one in its place, so nothing of it may be touched
    // afterwards and the return must follow directly.
    if (parent_ != nullptr)
      parent_->replaceChild(this, node);
    else
      entry_.rebuild();
    return;
  }
  if (kind_ == structure || kind_ == array) {
    // Goes by index because a child may replace itself in children_ during its refresh; it keeps
    // its slot, so the count and the positions still hold.
    for (size_t i = 0; i < children_.size(); ++i)
      children_[i]->refresh(
          toolkit_.nthItem(node, static_cast<uint16_t>(static_cast<int32_t>(i) + firstElement_)),
          withNames);
    if (withNames)
      buildNameText(toolkit_.nodeName(node));
    return;
  }
  uint32_t representation = 0;
  valueText_ = padded(toolkit_.valueAndRepresentation(node, representation));
  currentRep_ = static_cast<int32_t>(representation);
  if (withNames)
    buildNameText(toolkit_.nodeName(node));
  else if (row_ != nullptr)
    row_->setFieldText(MonitorContainer::valueField, valueText_); // only the value changed
}

// A miss is reported and answered with the size of children_, an index that callers must test
// before using it.
size_t MonitorItem::locateChild(const MonitorItem *child) const {
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child)
      return i;
  reportFatalError("D1.3", 0);
  return children_.size();
}

void MonitorItem::replaceChild(MonitorItem *old, tk_tree_node *node) {
  MonitorContainer &container = entry_.container();
  const bool selected = container.isSelected(old->row_);
  const size_t at = locateChild(old);
  if (at == children_.size())
    return;
  // The old child must still be in children_ here, since previous() looks it up to find the row to
  // follow. The assignment below then destroys it with its rows, which is why the selection was
  // read beforehand.
  auto fresh = std::make_unique<MonitorItem>(entry_, this, node, Place::following(old->previous()));
  MonitorItem *made = fresh.get();
  children_[at] = std::move(fresh); // the old child goes here
  container.setSelected(made->row_, selected);
}

// ---- Display order ----

MonitorItem *MonitorItem::lastDescendant() {
  // The last row shown under this item, or the item itself when it is collapsed or has no
  // children.
  MonitorItem *at = this;
  while (at->expanded_ && !at->children_.empty())
    at = at->children_.back().get();
  return at;
}

MonitorItem *MonitorItem::nextSibling() {
  if (parent_ == nullptr)
    return nullptr;
  const size_t at = parent_->locateChild(this);
  return at + 1 < parent_->children_.size() ? parent_->children_[at + 1].get() : nullptr;
}

MonitorItem *MonitorItem::previousSibling() {
  if (parent_ == nullptr)
    return nullptr;
  const size_t at = parent_->locateChild(this);
  return at > 0 && at < parent_->children_.size() ? parent_->children_[at - 1].get() : nullptr;
}

// The next row on the screen, across monitors. In a root with child a, holding a1 and a2, and
// child b, the order is root, a, a1, a2, b. From a2 there is no sibling, so the loop climbs to a
// and finds b.
MonitorItem *MonitorItem::next() {
  if (this == entry_.root().lastDescendant()) {
    MonitorContainerEntry *following = entry_.container().nextMonitor(&entry_);
    return following != nullptr ? &following->root() : nullptr;
  }
  if (expanded_ && !children_.empty())
    return children_.front().get();
  for (MonitorItem *at = this; at != nullptr; at = at->parent_)
    if (MonitorItem *sibling = at->nextSibling())
      return sibling;
  return nullptr;
}

// The reverse of next(): from b it goes to the last row under a, which is a2, and from a1 to the
// parent a. A root leads to the last row of the monitor before it, or to null.
MonitorItem *MonitorItem::previous() {
  if (parent_ != nullptr) {
    MonitorItem *sibling = previousSibling();
    return sibling != nullptr ? sibling->lastDescendant() : parent_;
  }
  MonitorContainerEntry *before = entry_.container().previousMonitor(&entry_);
  return before != nullptr ? before->root().lastDescendant() : nullptr;
}

MonitorItem *MonitorItem::nextValueItem() {
  for (MonitorItem *at = next(); at != nullptr; at = at->next())
    if (at->kind_ == scalar || at->kind_ == pointer)
      return at;
  return nullptr;
}

MonitorItem *MonitorItem::previousValueItem() {
  for (MonitorItem *at = previous(); at != nullptr; at = at->previous())
    if (at->kind_ == scalar || at->kind_ == pointer)
      return at;
  return nullptr;
}

// ---- MonitorContainerEntry ----

MonitorContainerEntry::MonitorContainerEntry(std::unique_ptr<MonitorEntry> monitor,
                                             MonitorContainer &container,
                                             MonitorContainerEntry *anchor)
    : monitor_(std::move(monitor)), container_(container), toolkit_(container.services()) {
  // The rows go after the last row shown under the anchor, so they do not land between the
  // anchor's elements.
  const MonitorItem::Place place =
      anchor != nullptr ? MonitorItem::Place::following(anchor->root().lastDescendant())
                        : MonitorItem::Place::end();
  monitor_->setEntryListener(this);
  const uint16_t id = monitor_->monitorId();
  // These texts must be read before root_ is made, because the root's constructor builds its
  // location text from them.
  context_ = toolkit_.context(id);
  expression_ = toolkit_.expression(id);
  moduleName_ = toolkit_.moduleName(id);
  partName_ = toolkit_.partName(id);
  fileName_ = toolkit_.fileName(id);
  if (context_.contextEntry != 0)
    entryName_ = PartTK(container.services()).entryName(context_.contextEntry);
  root_ = std::make_unique<MonitorItem>(*this, nullptr, nullptr, place);
}

// The items go first, while the entry they refer to is intact. The listener is cleared only if it
// is still this entry.
MonitorContainerEntry::~MonitorContainerEntry() {
  root_.reset();
  if (monitor_ && monitor_->entryListener() == this)
    monitor_->setEntryListener(nullptr);
}

// The neighbour and the selection are read before the old root goes. For the first monitor there
// is no neighbour, and a null predecessor is passed on rather than a place at the end. A new root
// starts with the enabled text, so the disabled one is set again.
void MonitorContainerEntry::rebuild() {
  MonitorItem *before = root_->previous();
  const bool selected = container_.isSelected(root_->row());
  root_.reset();
  const MonitorItem::Place place = before != nullptr ? MonitorItem::Place::following(before)
                                                     : MonitorItem::Place::following(nullptr);
  root_ = std::make_unique<MonitorItem>(*this, nullptr, nullptr, place);
  if (!enabled_)
    root_->setStatusText(monitorText(TEXT_MONITOR_DISABLED));
  container_.setSelected(root_->row(), selected);
}

void MonitorContainerEntry::refresh(MonitorEntry &, bool withNames) {
  root_->refresh(toolkit_.root(monitor_->monitorId()), withNames);
}

// Destroys this entry, so nothing may follow the call.
void MonitorContainerEntry::remove(MonitorEntry &) { container_.removeMonitor(*this); }

// The one place after construction where enabled_ changes, taken from the toolkit. setEnabled()
// only sends the request and leaves the flag as it is until this update.
void MonitorContainerEntry::updateEnablement(MonitorEntry &) {
  enabled_ = toolkit_.isEnabled(monitor_->monitorId());
  root_->setStatusText(monitorText(enabled_ ? TEXT_MONITOR_ENABLED : TEXT_MONITOR_DISABLED));
}

void MonitorContainerEntry::setEnabled(bool state) {
  if (state == enabled_)
    return;
  monitor_->toolkit().setEnabled(monitor_->monitorId(), state);
}

void MonitorContainerEntry::close() { monitor_->toolkit().closeMonitor(monitor_->monitorId()); }

// Returns the widest line first and the longest name second, in characters. As in preferredSize(),
// each value is added to the longest name met so far.
std::pair<size_t, size_t> MonitorContainerEntry::textWidths() {
  size_t longestName = 0, widest = 0;
  for (MonitorItem *at = root_.get(); at != nullptr; at = at->next()) {
    longestName = std::max(longestName, at->nameText().size());
    widest = std::max(widest, longestName + at->valueText().size());
  }
  return {widest, longestName};
}
