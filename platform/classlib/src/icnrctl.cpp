/*
 * Keeps a tree of objects and shows it as details, tree or icon rows, with columns, scrolling,
 * selection and in-place editing. The objects sit in nodes_, looked up by address, and are linked
 * as siblings under top_, a root without an object of its own. rows() flattens the links into the
 * cached order that painting, hit testing, the keys and scrolling count by; code that changes the
 * structure must call changed(true) so that the cache is built anew. Messages enter through
 * handleDefault, which leads to the cursor, selection, expansion and scrolling methods, and these
 * report to the handlers by events.
 */
#include "icnrctl.hpp"

#include "control_paint.hpp"
#include "iwindow_procedure.hpp"

#include <win32/gdi.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace {

// Asks the container to end its edit (wParam 1: apply the text).
constexpr UINT closeEditMessage = WM_APP + 0x3E1;
constexpr long treeIndent = 16;
constexpr long cellPad = 2;

// The width of the panel's frame at the control's right edge.
long panelEdge() {
  // Measured once from a trial panel 100 wide: if its content ends at 98, the edge is 2.
  static const long edge = [] {
    const IRectangle all(IPoint(0, 0), IPoint(100, 100));
    return all.maxPoint().x() - classlib::paint::part_content(all, ORX_PART_PANEL).maxPoint().x();
  }();
  return edge;
}

unsigned long as_parameter(const void *pointer) {
  return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pointer));
}

// The in-place edit field: Enter and Escape end the edit through the
// container, after the key's handling is over.
class CnrEditField : public IEntryField {
public:
  CnrEditField(IContainerControl *container, const IRectangle &rectangle)
      : IEntryField(0, container, container, rectangle), container_(container) {
    setLimit(1024);
  }
  bool handleDefault(IEvent &event) override {
    if (event.eventId() == WM_KEYDOWN &&
        (event.parameter1() == VK_RETURN || event.parameter1() == VK_ESCAPE)) {
      // Posted and not called, because closing the edit deletes this field, whose own method is
      // still running.
      PostMessageA(container_->handle(), closeEditMessage, event.parameter1() == VK_RETURN, 0);
      return true;
    }
    return IEntryField::handleDefault(event);
  }

private:
  IContainerControl *container_;
};

// Merges [from, middle) and [middle, to): the right element goes first only
// when the comparison puts the left one after it, so any answers keep the
// sort in bounds and an always-negative comparator keeps the order.
template <typename Item, typename Before>
void merge_sort(std::vector<Item> &items, Before after, std::vector<Item> &merged) {
  if (items.size() < 2)
    return;
  // One scratch buffer serves every sibling list of a sort.
  merged.resize(items.size());
  for (size_t width = 1; width < items.size(); width *= 2) {
    for (size_t from = 0; from < items.size(); from += 2 * width) {
      // The last run may be short or have no partner: five items at width 2 give 0 to 4 as a pair
      // of runs, then item 4 alone with middle and to both 5. The middle < to test therefore comes
      // before items[middle] is read.
      const size_t middle = std::min(from + width, items.size());
      const size_t to = std::min(from + 2 * width, items.size());
      size_t left = from, right = middle, out = from;
      // Runs already in order are copied with one comparison.
      if (middle < to && !after(items[middle - 1], items[middle])) {
        std::copy(items.begin() + static_cast<long>(from), items.begin() + static_cast<long>(to),
                  merged.begin() + static_cast<long>(from));
        continue;
      }
      while (left < middle && right < to)
        merged[out++] = after(items[left], items[right]) ? items[right++] : items[left++];
      while (left < middle)
        merged[out++] = items[left++];
      while (right < to)
        merged[out++] = items[right++];
    }
    items.swap(merged);
  }
}

// One object's sort key, packed: the text lies in a shared arena, its
// first bytes (big-endian, zero-padded) in PREFIX, so most comparisons
// touch neither the arena nor the object.
struct PackedKey {
  uint64_t number;
  uint64_t prefix;
  uint64_t tie;
  uint32_t offset;
  uint32_t length;
  void *item;
};

uint64_t text_prefix(const std::string &text) {
  if (text.empty())
    return 0;
  // Gives texts the same order as integers that their bytes have: "ab" becomes 0x6162000000000000
  // and "b" 0x6200000000000000. The cast to unsigned char keeps bytes above 0x7F from being
  // sign-extended over the ones before.
  uint64_t prefix = 0;
  for (size_t i = 0; i < 8; ++i)
    prefix = (prefix << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0U);
  return prefix;
}

// Orders as SortKey's operator< does: number, text byte by byte, tie.
struct PackedLess {
  const char *arena;
  bool operator()(const PackedKey &a, const PackedKey &b) const {
    if (a.number != b.number)
      return a.number < b.number;
    if (a.prefix != b.prefix)
      return a.prefix < b.prefix;
    // Equal prefixes do not yet mean equal texts: two may differ after the eighth byte, or one may
    // end in zero bytes that look like padding.
    const int texts = std::string_view(arena + a.offset, a.length)
                          .compare(std::string_view(arena + b.offset, b.length));
    if (texts != 0)
      return texts < 0;
    return a.tie < b.tie;
  }
};

// Reused by every sibling list of a sort.
struct KeyScratch {
  IContainerControl::CompareFn::SortKey key;
  std::vector<PackedKey> packed, spare;
  std::string arena;
};

// Keys without texts, by tie and then by number, a byte per pass from the
// lowest; bytes every key shares take no pass. Each pass keeps the order
// of equal bytes, so equal keys keep the order they came in.
void radix_sort(std::vector<PackedKey> &keys, std::vector<PackedKey> &spare) {
  // These collect the bits in which some key differs from the first. A byte that stays 0 is the
  // same in all keys, so numbers that are all below 256 take one pass at most.
  uint64_t numbers = 0, ties = 0;
  for (const PackedKey &key : keys) {
    numbers |= key.number ^ keys.front().number;
    ties |= key.tie ^ keys.front().tie;
  }
  spare.resize(keys.size());
  const auto pass = [&](uint64_t PackedKey::*field, unsigned shift) {
    // Counts are kept one place up, so that the running sum gives the first position for a byte
    // value: the bytes 2, 0, 2 put the 0 at position 0 and the two 2s at 1 and 2. Without the
    // shift by one the sums would be the ends.
    size_t starts[257] = {};
    for (const PackedKey &key : keys)
      ++starts[((key.*field >> shift) & 0xFF) + 1];
    for (size_t i = 1; i < 257; ++i)
      starts[i] += starts[i - 1];
    for (const PackedKey &key : keys)
      spare[starts[(key.*field >> shift) & 0xFF]++] = key;
    keys.swap(spare);
  };
  // The less important field goes first; the later passes by number keep the order of ties among
  // equal numbers.
  for (unsigned shift = 0; shift < 64; shift += 8)
    if ((ties >> shift) & 0xFF)
      pass(&PackedKey::tie, shift);
  for (unsigned shift = 0; shift < 64; shift += 8)
    if ((numbers >> shift) & 0xFF)
      pass(&PackedKey::number, shift);
}

// Lists this long and longer are sorted by bytes when no key has a text.
constexpr size_t radixFrom = 64;

// Sorts ITEMS by the comparator's keys of their objects (OBJECT(item))
// when it has one for every item; false leaves them as they were.
template <typename Item, typename ObjectOf>
bool key_sort(std::vector<Item *> &items, ObjectOf objectOf,
              const IContainerControl::CompareFn &compare, KeyScratch &scratch) {
  scratch.packed.clear();
  scratch.arena.clear();
  bool ordered = true;
  for (Item *item : items) {
    const IContainerObject *object = objectOf(item);
    IContainerControl::CompareFn::SortKey &key = scratch.key;
    // The key object is reused, so it is cleared before each call; a comparator that sets just the
    // number leaves an empty text and a tie of 0.
    key.number = 0;
    key.text.clear();
    key.tie = 0;
    // ITEMS is not written until the sort is done, so leaving here lets the caller fall back to
    // comparing on an unchanged list.
    if (!compare.sortKey(object, key))
      return false;
    // Offsets into the arena are 32 bits wide. They are offsets and not pointers because the arena
    // may move as it grows.
    if (scratch.arena.size() + key.text.size() > UINT32_MAX)
      return false;
    const PackedKey packed{key.number,
                           text_prefix(key.text),
                           key.tie,
                           static_cast<uint32_t>(scratch.arena.size()),
                           static_cast<uint32_t>(key.text.size()),
                           item};
    // Added before the comparison below, which reads the new key's text through its offset; the
    // arena's address is taken afresh there because of the growth.
    scratch.arena += key.text;
    // While this holds, no key sorts before the one ahead of it; a list already in order then
    // returns without a sort.
    ordered = ordered && (scratch.packed.empty() ||
                          !PackedLess{scratch.arena.data()}(packed, scratch.packed.back()));
    scratch.packed.push_back(packed);
  }
  if (ordered)
    return true;
  // radix_sort looks at number and tie alone, so it may run when no key has a text.
  if (scratch.arena.empty() && items.size() >= radixFrom)
    radix_sort(scratch.packed, scratch.spare);
  else // stable: equal keys keep the order they came in
    std::stable_sort(scratch.packed.begin(), scratch.packed.end(),
                     PackedLess{scratch.arena.data()});
  for (size_t i = 0; i < items.size(); ++i)
    items[i] = static_cast<Item *>(scratch.packed[i].item);
  return true;
}

UINT alignment_format(IContainerColumn::Alignment alignment) {
  switch (alignment) {
  case IContainerColumn::alignCentered:
    return DT_CENTER;
  case IContainerColumn::alignRight:
    return DT_RIGHT;
  default:
    return DT_LEFT;
  }
}

} // namespace

IContainerControl::CompareFn::~CompareFn() = default;

// The default has no key, which sends sortList to isEqual instead.
bool IContainerControl::CompareFn::sortKey(const IContainerObject *, SortKey &) const {
  return false;
}

// key_sort must give the same order through PackedLess; a change to one needs the same change in
// the other, and in radix_sort for keys without a text.
bool IContainerControl::CompareFn::SortKey::operator<(const SortKey &other) const {
  if (number != other.number)
    return number < other.number;
  if (const int texts = text.compare(other.text); texts != 0)
    return texts < 0;
  return tie < other.tie;
}

IContainerControl::IContainerControl(unsigned long id, IWindow *parent, IWindow *owner,
                                     const IRectangle &rectangle, unsigned long style)
    : IControl(id, parent, owner, rectangle, style, classlib::double_click_child_class()) {
  // One less than the top level, so that insert gives top-level objects the depth 0.
  top_.depth = -1;
}

// The field goes first, while the container it points to still has its members. No end-edit event
// is sent and the text is dropped.
IContainerControl::~IContainerControl() { edit_.reset(); }

IContainerControl &IContainerControl::showColumnTitles(bool shown) {
  titles_ = shown;
  changed(true);
  return *this;
}

IContainerControl &IContainerControl::showDetailsView() {
  setView(detailsView);
  return *this;
}

IContainerControl &IContainerControl::showTreeView() {
  setView(treeView);
  return *this;
}

void IContainerControl::link(Node &node, Node &parent, Node *after) {
  node.parent = &parent;
  node.previous = after;
  node.next = after ? after->next : parent.first;
  (node.next ? node.next->previous : parent.last) = &node;
  (after ? after->next : parent.first) = &node;
}

// The node keeps its parent and child links; removeObject still walks the children afterwards.
void IContainerControl::unlink(Node &node) {
  Node &parent = *node.parent;
  (node.previous ? node.previous->next : parent.first) = node.next;
  (node.next ? node.next->previous : parent.last) = node.previous;
  node.previous = node.next = nullptr;
}

IContainerObject *IContainerControl::insert(std::unique_ptr<IContainerObject> object, Node &parent,
                                            Node *after) {
  IASSERTPARM(object != nullptr);
  IContainerObject *added = object.get();
  // The key is the object's address, which stays the same when the ownership moves into the node.
  Node &node = nodes_.emplace(added);
  node.object = std::move(object);
  node.depth = parent.depth + 1;
  link(node, parent, after);
  changed(true);
  return added;
}

IContainerObject *IContainerControl::addObject(std::unique_ptr<IContainerObject> object,
                                               IContainerObject *parent) {
  Node *parentNode = parent ? nodes_.find(parent) : &top_;
  IASSERTPARM(object != nullptr && parentNode != nullptr);
  // The last among its siblings.
  return insert(std::move(object), *parentNode, parentNode->last);
}

IContainerObject *IContainerControl::addObjectAfter(std::unique_ptr<IContainerObject> object,
                                                    IContainerObject *after,
                                                    IContainerObject *parent) {
  // A known AFTER decides the parent, and PARENT is then ignored.
  Node *afterNode = after ? nodes_.find(after) : nullptr;
  Node *parentNode = afterNode ? afterNode->parent : parent ? nodes_.find(parent) : &top_;
  IASSERTPARM(object != nullptr && parentNode != nullptr);
  // Without AFTER among the siblings: the first.
  return insert(std::move(object), *parentNode, afterNode);
}

// Ends a subtree from its leaves up; the links between siblings are left alone, because the whole
// branch goes. The cursor and the edit must let go of the object before the erase deletes it.
void IContainerControl::forget(Node &node) {
  for (Node *child = node.first; child != nullptr;) {
    // Read first, as forget erases the child.
    Node *next = child->next;
    forget(*child);
    child = next;
  }
  if (cursor_ == node.object.get())
    cursor_ = nullptr;
  // An edit of a row going with its parent ends with it.
  if (editObject_ != nullptr && editObject_ == node.object.get())
    closeEditWindow(false);
  // Erasing resets the node (and deletes its object, if still held).
  const IContainerObject *object = node.object.get();
  if (object)
    nodes_.erase(object);
}

// The object goes back to the caller, while its descendants are deleted. Answers null for an
// object that is not in the container.
std::unique_ptr<IContainerObject> IContainerControl::removeObject(IContainerObject *object) {
  Node *node = nodes_.find(object);
  if (node == nullptr)
    return nullptr;
  if (editObject_ == object)
    closeEditWindow(false);
  unlink(*node);
  for (Node *child = node->first; child != nullptr;) {
    Node *next = child->next;
    forget(*child);
    child = next;
  }
  // Taken out of the node before the erase, which would delete the object with it.
  std::unique_ptr<IContainerObject> owned = std::move(node->object);
  if (cursor_ == object)
    cursor_ = nullptr;
  nodes_.erase(object);
  changed(true);
  // Fewer rows can only pull a scrolled view back (and an unscrolled one
  // need not count them: thousands of rows may go one by one).
  if (scrollTop_ != 0)
    scrollTo(scrollTop_);
  return owned;
}

IContainerControl &IContainerControl::deleteAllObjects() {
  // The edit refers to an object in the nodes, so it ends first.
  closeEditWindow(false);
  nodes_.clear();
  // top_ is not one of nodes_, so clearing them leaves its links pointing at erased nodes until
  // they are reset.
  top_.first = top_.last = nullptr;
  cursor_ = nullptr;
  scrollTop_ = 0;
  changed(true);
  return *this;
}

bool IContainerControl::containsObject(const IContainerObject *object) const {
  return object && nodes_.find(object) != nullptr;
}

IContainerObject *IContainerControl::parentObject(IContainerObject *object) const {
  const Node *node = nodes_.find(object);
  // For a top-level object the parent is top_, whose object is null.
  return node == nullptr ? nullptr : node->parent->object.get();
}

std::vector<IContainerObject *> IContainerControl::childObjects(IContainerObject *parent) const {
  const Node *node = parent ? nodes_.find(parent) : &top_;
  std::vector<IContainerObject *> list;
  if (node == nullptr)
    return list;
  for (const Node *child = node->first; child != nullptr; child = child->next)
    list.push_back(child->object.get());
  return list;
}

// With A collapsed over a1 and followed by B, the tree shows A, B; the details view shows A, a1,
// B, since it ignores the collapsed mark; the icon layout shows the top level alone. The reference
// stays tied to the cache: after a structural change the next call refills the same vector.
const std::vector<IContainerObject *> &IContainerControl::rows() const {
  if (rowsValid_)
    return rows_;
  rows_.clear();
  rows_.reserve(nodes_.size());
  // Depth first along the links: down into shown children, else on to the
  // next sibling of the nearest ancestor that has one.
  for (const Node *node = top_.first; node != nullptr;) {
    rows_.push_back(node->object.get());
    if (node->first != nullptr && !isIconLayout() && (details_ || !node->collapsed)) {
      node = node->first;
      continue;
    }
    while (node != nullptr && node->next == nullptr)
      node = node->parent == &top_ ? nullptr : node->parent;
    if (node != nullptr)
      node = node->next;
  }
  rowsValid_ = true;
  return rows_;
}

IContainerControl &IContainerControl::expand(IContainerObject *object) {
  Node *node = nodes_.find(object);
  if (node == nullptr)
    return *this;
  const bool wasCollapsed = node->collapsed;
  // Marked expanded before the handlers hear of it, so a handler that
  // refuses the expansion collapses the object again and its answer stands.
  node->collapsed = false;
  changed(true);
  // Sent on a real change, so expanding a branch that is already open tells nobody.
  if (wasCollapsed)
    sendEvent(treeExpandedEvent, as_parameter(object));
  return *this;
}

IContainerControl &IContainerControl::collapse(IContainerObject *object) {
  Node *node = nodes_.find(object);
  if (node == nullptr)
    return *this;
  const bool wasExpanded = !node->collapsed;
  node->collapsed = true;
  changed(true);
  // Fewer rows can only pull a scrolled view back; the top stays the top
  // (and the rows need not be counted for it).
  if (scrollTop_ != 0)
    scrollTo(scrollTop_);
  if (wasExpanded)
    sendEvent(treeCollapsedEvent, as_parameter(object));
  return *this;
}

bool IContainerControl::isCollapsed(IContainerObject *object) const {
  const Node *node = nodes_.find(object);
  return node != nullptr && node->collapsed;
}

IContainerControl &IContainerControl::addColumn(IContainerColumn *column) {
  IASSERTPARM(column != nullptr);
  // The container stores the pointer and does not delete the column, which must stay alive until
  // removeColumn or the end of the container.
  columns_.push_back(column);
  changed(false);
  return *this;
}

// Clears the pointers that may still name the column: the split, the edit and a running width
// drag.
IContainerControl &IContainerControl::removeColumn(IContainerColumn *column) {
  std::erase(columns_, column);
  if (split_ == column)
    split_ = nullptr;
  if (editColumn_ == column)
    closeEditWindow(false);
  if (sizing_ == column)
    sizing_ = nullptr;
  changed(false);
  return *this;
}

IContainerControl &IContainerControl::setDetailsViewSplit(IContainerColumn *after, long position) {
  split_ = after;
  splitPosition_ = position;
  // Holds until fitColumns next works out where the bar goes.
  shownSplit_ = position;
  changed(false);
  return *this;
}

struct IContainerControl::SortScratch {
  std::vector<Node *> list, merged;
  KeyScratch keys;
  bool inUse = false;
};

// The scratch of the thread's sorts, kept from one sort to the next (a list
// of thousands of rows would otherwise map and fault in fresh pages each
// time); a sort started from a comparator gets its own.
namespace {
// Set when a thread's kept scratch is destroyed, so that a sort run later in the thread's end does
// not use it. A plain bool has no destructor and can still be read then.
thread_local bool keptScratchGone = false;
} // namespace

class IContainerControl::SortScratchLease {
public:
  SortScratchLease() {
    struct Kept : SortScratch {
      ~Kept() { keptScratchGone = true; }
    };
    if (keptScratchGone) {
      scratch_ = &own_;
    } else {
      thread_local Kept kept;
      scratch_ = kept.inUse ? &own_ : &kept;
    }
    scratch_->inUse = true;
  }
  ~SortScratchLease() { scratch_->inUse = false; }
  SortScratchLease(const SortScratchLease &) = delete;
  SortScratchLease &operator=(const SortScratchLease &) = delete;
  SortScratch &operator*() { return *scratch_; }

private:
  SortScratch own_;
  SortScratch *scratch_;
};

// Sorts the children of one node: their pointers are copied to a list, sorted there by keys or,
// without keys, by comparing, and then linked again in the new order. A comparator that throws
// leaves the links as they were, because they are rewritten after the sort.
void IContainerControl::sortList(Node &parent, const CompareFn &compare, SortScratch &scratch) {
  // Both are null for no children and the same node for one.
  if (parent.first == parent.last)
    return;
  std::vector<Node *> &list = scratch.list;
  list.clear();
  for (Node *child = parent.first; child != nullptr; child = child->next)
    list.push_back(child);
  const auto objectOf = [](const Node *node) -> const IContainerObject * {
    return node->object.get();
  };
  if (!key_sort(list, objectOf, compare, scratch.keys)) {
    const auto after = [&](Node *left, Node *right) {
      // A positive answer means that the left one belongs after the right one.
      return compare.isEqual(left->object.get(), right->object.get(), this) > 0;
    };
    merge_sort(list, after, scratch.merged);
  }
  Node *previous = nullptr;
  for (Node *child : list) {
    child->previous = previous;
    (previous ? previous->next : parent.first) = child;
    previous = child;
  }
  // previous is set here, since the list has at least two nodes.
  previous->next = nullptr;
  parent.last = previous;
}

IContainerControl &IContainerControl::sort(const CompareFn &compare) {
  SortScratchLease scratch;
  // top_ is not among the stored nodes, so its list is sorted on its own.
  sortList(top_, compare, *scratch);
  // The nodes as they lie in memory: the lists are sorted one by one, so
  // the order they are met in does not matter.
  nodes_.forEachStored([&](Node &node) { sortList(node, compare, *scratch); });
  changed(true);
  return *this;
}

IContainerControl &IContainerControl::sortChildren(const CompareFn &compare,
                                                   IContainerObject *parent) {
  Node *node = parent ? nodes_.find(parent) : &top_;
  if (node == nullptr)
    return *this;
  SortScratchLease scratch;
  sortList(*node, compare, *scratch);
  changed(true);
  return *this;
}

void IContainerControl::notifyEmphasis(IContainerObject *object, unsigned long emphasis) {
  sendEvent(emphasisEvent, as_parameter(object), emphasis);
}

IContainerControl &IContainerControl::setCursor(IContainerObject *object) {
  // Null is allowed and clears the cursor; an object that is not in the container is ignored.
  if (object == cursor_ || (object && !containsObject(object)))
    return *this;
  cursor_ = object;
  changed(false);
  // The emphasis value is 1 for the cursor and, in setSelected, 2 for the selection.
  notifyEmphasis(object, 1);
  if (object && (style_ & singleSelection))
    setSelected(object);
  return *this;
}

void IContainerControl::selectByClick(IContainerObject *object, bool control) {
  if (control) {
    setSelected(object, !isSelected(object));
    return;
  }
  // In extended selection setSelected leaves other objects alone, so a plain click deselects them
  // here. They are collected first, because setSelected sends events whose handlers may change the
  // nodes being walked.
  std::vector<IContainerObject *> others;
  nodes_.forEach([&](const IContainerObject *other, Node &each) {
    if (each.selected && other != object)
      others.push_back(const_cast<IContainerObject *>(other));
  });
  for (IContainerObject *other : others)
    setSelected(other, false);
  setSelected(object, true);
}

IContainerControl &IContainerControl::setSelected(IContainerObject *object, bool selected) {
  Node *node = nodes_.find(object);
  // A state that is already right sends no event.
  if (node == nullptr || node->selected == selected)
    return *this;
  // Without multiple or extended selection one object at most stays selected. The marks are
  // cleared directly and not through setSelected, and the events follow.
  if (selected && !(style_ & (multipleSelection | extendedSelection))) {
    std::vector<IContainerObject *> deselected;
    nodes_.forEach([&](const IContainerObject *other, Node &each) {
      if (each.selected) {
        each.selected = false;
        deselected.push_back(const_cast<IContainerObject *>(other));
      }
    });
    // Told after the walk: a handler may change the container.
    for (IContainerObject *other : deselected)
      notifyEmphasis(other, 2);
  }
  node->selected = selected;
  changed(false);
  notifyEmphasis(object, 2);
  return *this;
}

bool IContainerControl::isSelected(IContainerObject *object) const {
  const Node *node = nodes_.find(object);
  return node != nullptr && node->selected;
}

// In the order of rows(), so a selected object hidden in a collapsed tree branch is left out.
std::vector<IContainerObject *> IContainerControl::selectedObjects() const {
  std::vector<IContainerObject *> list;
  for (IContainerObject *object : rows())
    if (nodes_.at(object).selected)
      list.push_back(object);
  return list;
}

IContainerControl &IContainerControl::setRefreshOff(bool off) {
  refreshOff_ = off;
  // One repaint stands for those held back while it was off.
  if (!off)
    refresh();
  return *this;
}

IContainerControl &IContainerControl::refresh() {
  if (!refreshOff_)
    IControl::refresh();
  return *this;
}

// STRUCTURE is true when the rows or their sizes may differ, which drops both caches; a change of
// cursor, selection or columns just repaints.
void IContainerControl::changed(bool structure) {
  if (structure) {
    rowsValid_ = false;
    cellSizeValid_ = false;
  }
  refresh();
}

long IContainerControl::rowHeight() const {
  // The character height of the font, one pixel above and below.
  if (!(measuredFont_ == font())) {
    measuredFont_ = font();
    measuredHeight_ = classlib::paint::font_height(measuredFont_);
  }
  // A tree row is as high as its icon, with a pixel above and below.
  return std::max(measuredHeight_, view_ == treeIconView ? iconSize() : 0L) + 2;
}

long IContainerControl::headingHeight() const { return details_ && titles_ ? rowHeight() + 2 : 0; }

long IContainerControl::viewportHeight() const {
  // The icon views have no horizontal bar (and their bar depends on this).
  return std::max(0L, size_.height() - headingHeight() - (isIconLayout() ? 0 : bars().horizontal));
}

IRectangle IContainerControl::viewportRect() const {
  return IRectangle(IPoint(0, headingHeight()),
                    IPoint(size_.width(), headingHeight() + viewportHeight()));
}

IContainerControl::Bars IContainerControl::bars() const {
  const long across = std::max(8, GetSystemMetrics(SM_CXVSCROLL));
  const long high = std::max(8, GetSystemMetrics(SM_CYHSCROLL));
  Bars b;
  if (isIconLayout()) {
    b.vertical = layoutHeight() > viewportHeight() ? across : 0;
    return b;
  }
  // Worked out from size_ directly: viewportHeight calls bars() for the row views, so calling it
  // here would not end.
  const long room = std::max(0L, size_.height() - headingHeight());
  const long count = static_cast<long>(rows().size()), rh = rowHeight();
  const long wide = details_ ? columnsWidth() : 0;
  // Counts whole rows, at least one: 100 pixels at 15 a row hold 6, so 7 rows need the bar.
  const auto tall = [&](long height) { return count > std::max(1L, height / rh); };
  // Each bar takes room the other may then need.
  bool down = tall(room);
  // Columns wider than the window, never a window narrower than nothing.
  const bool along = (wide > 0 && wide > size_.width() - (down ? across : 0)) ||
                     (!down && wide > 0 && wide > size_.width() - across && tall(room - high));
  down = down || (along && tall(room - high));
  b.vertical = down ? across : 0;
  b.horizontal = along ? high : 0;
  return b;
}

long IContainerControl::lineHeight() const {
  return isIconLayout() ? std::max(1L, cellSize().height()) : rowHeight();
}

long IContainerControl::lineCount() const {
  if (!isIconLayout())
    return static_cast<long>(rows().size());
  // Rounded up: a layout 95 high in lines of 40 counts 3.
  const long lh = lineHeight();
  return (layoutHeight() + lh - 1) / lh;
}

long IContainerControl::columnsWidth() const {
  if (!details_)
    return 0;
  // Reaches at least to the end of the split bar, even when the columns end before it.
  long right = split_ ? shownSplit_ + splitBarWidth : 0;
  for (IContainerColumn *column : columns_)
    if (const long left = columnLeft(column); left >= 0)
      right = std::max(right, left + column->displayWidth());
  return right;
}

long IContainerControl::scrolledWidth() const {
  // Beside the vertical bar the last column's border shows; at the control's
  // edge the panel's frame covers it, so columns that scroll at all scroll
  // past that too (columns that fit need no bar for it).
  const long wide = columnsWidth();
  return wide > 0 && bars().vertical == 0 ? wide + panelEdge() : wide;
}

long IContainerControl::fittedColumnsWidth() {
  if (!details_)
    return 0;
  // The column widths must be fitted before they are added up.
  fitColumns();
  return scrolledWidth();
}

bool IContainerControl::isHorizontallyScrollable() const { return bars().horizontal > 0; }

IListScrollBar::Areas IContainerControl::horizontalScrollAreas() const {
  const Bars b = bars();
  if (b.horizontal == 0)
    return {};
  const long view = size_.width() - b.vertical;
  return IListScrollBar::horizontalAreas(ISize(view, size_.height()), scrolledWidth(), view,
                                         scrollLeft_);
}

void IContainerControl::scrollLeftTo(long offset) {
  const Bars b = bars();
  const long view = size_.width() - b.vertical;
  // The limit follows the present widths, so a call with the current offset pulls the view back
  // after columns became narrower.
  const long target = std::clamp(offset, 0L, std::max(0L, scrolledWidth() - view));
  if (target == scrollLeft_)
    return;
  scrollLeft_ = target;
  refresh();
}

IContainerControl &IContainerControl::scrollHorizontally(long pixels) {
  scrollLeftTo(scrollLeft_ + pixels);
  return *this;
}

long IContainerControl::rowIndex(IContainerObject *object) const {
  const auto &list = rows();
  auto it = std::find(list.begin(), list.end(), object);
  return it == list.end() ? -1 : static_cast<long>(it - list.begin());
}

// In list coordinates, from the top of the first row and before scrolling; cellRect turns them
// into control coordinates. An object that has no row gives the empty rectangle.
IRectangle IContainerControl::objectRect(IContainerObject *object) const {
  const long index = rowIndex(object);
  if (index < 0)
    return IRectangle();
  if (isIconLayout())
    return cellAt(index);
  return IRectangle(IPoint(0, index * rowHeight()),
                    IPoint(size_.width(), (index + 1) * rowHeight()));
}

IRectangle IContainerControl::visibleRect() const {
  return IRectangle(IPoint(0, scrollTop_), IPoint(size_.width(), scrollTop_ + viewportHeight()));
}

long IContainerControl::maxScroll() const {
  const long height =
      isIconLayout() ? layoutHeight() : static_cast<long>(rows().size()) * rowHeight();
  // 20 rows of 15 in a viewport of 100 scroll by 200 at most; rows that fit give 0.
  return std::max(0L, height - viewportHeight());
}

long IContainerControl::visibleRows() const {
  return std::max(1L, viewportHeight() / lineHeight());
}

bool IContainerControl::isScrollable() const { return bars().vertical > 0; }

// The bar's box stands at the first line shown whole, so that it reaches
// the end of the track with the last line.
IListScrollBar::Areas IContainerControl::scrollAreas() const {
  const long lh = lineHeight();
  return IListScrollBar::areas(ISize(size_.width(), size_.height() - bars().horizontal),
                               lineCount(), visibleRows(), (scrollTop_ + lh - 1) / lh,
                               headingHeight());
}

long IContainerControl::scrollBarWidth() const {
  const IListScrollBar::Areas bar = scrollAreas();
  return bar.track == IRectangle() ? 0 : size_.width() - bar.track.minPoint().x();
}

void IContainerControl::scrollTo(long offset) {
  const long target = std::clamp(offset, 0L, maxScroll());
  const long delta = target - scrollTop_;
  if (delta == 0)
    return;
  // The offset changes even with the refresh off; the painting is then left to
  // setRefreshOff(false).
  scrollTop_ = target;
  if (!refreshOff_) {
    // The rows move; the bar beside them is drawn again at its new place.
    const long bar = scrollBarWidth();
    IRectangle rows = viewportRect();
    rows = IRectangle(rows.minPoint(), IPoint(rows.maxPoint().x() - bar, rows.maxPoint().y()));
    const RECT viewport = classlib::paint::to_rect(rows);
    // A move shorter than the viewport keeps part of the picture, so ScrollWindow shifts it and
    // marks the uncovered strip for painting. The sign turns because scrolling down moves the rows
    // up. A longer move leaves nothing to keep.
    if (std::abs(delta) < viewportHeight())
      ScrollWindow(handle_, 0, static_cast<int>(-delta), &viewport, &viewport);
    else
      InvalidateRect(handle_, &viewport, TRUE);
    if (bar > 0) {
      const RECT strip{static_cast<int>(size_.width() - bar), static_cast<int>(headingHeight()),
                       static_cast<int>(size_.width()), static_cast<int>(size_.height())};
      InvalidateRect(handle_, &strip, TRUE);
    }
  }
  if (isIconLayout())
    return;
  const long rh = rowHeight();
  const long count = static_cast<long>(rows().size());
  // The first and last rows showing at least one pixel: offset 20, height 100 and rows of 15 give
  // 1 and 119 / 15 = 7.
  const long first = scrollTop_ / rh;
  const long last = std::min(count - 1, (scrollTop_ + viewportHeight() - 1) / rh);
  if (delta < 0 && first <= deltaRows)
    sendEvent(deltaEvent, as_parameter(rows()[static_cast<size_t>(first)]), 0);
  else if (delta > 0 && last >= count - 1 - deltaRows)
    sendEvent(deltaEvent, as_parameter(rows()[static_cast<size_t>(last)]), 1);
}

IContainerControl &IContainerControl::scrollVertically(long pixels) {
  scrollTo(scrollTop_ + pixels);
  return *this;
}

IContainerControl &IContainerControl::scrollToObject(IContainerObject *object) {
  const long index = rowIndex(object);
  if (index >= 0)
    scrollTo(objectRect(object).minPoint().y());
  return *this;
}

IContainerObject *IContainerControl::objectAt(const IPoint &point) const {
  if (point.x() < 0 || point.x() >= size_.width() || point.y() < headingHeight() ||
      point.y() >= headingHeight() + viewportHeight())
    return nullptr;
  if (isIconLayout()) {
    const long cell = cellIndexAt(IPoint(point.x(), point.y() + scrollTop_));
    return cell < 0 ? nullptr : rows()[static_cast<size_t>(cell)];
  }
  // The reverse of cellRect: y 50 under a heading of 17 with an offset of 20 is 53 in the list,
  // row 3 (from 0) of rows 15 high.
  const size_t index =
      static_cast<size_t>((point.y() - headingHeight() + scrollTop_) / rowHeight());
  return index < rows().size() ? rows()[index] : nullptr;
}

// The column's left edge before horizontal scrolling, or -1 for one that is hidden or not in the
// container. The first visible column after the split starts at the split bar's end, whatever the
// widths before it; movedRight makes that jump happen once.
long IContainerControl::columnLeft(IContainerColumn *column) const {
  long x = 0;
  bool afterSplit = false, movedRight = false;
  for (IContainerColumn *each : columns_) {
    if (!each->isVisible())
      continue;
    if (afterSplit && !movedRight) {
      x = shownSplit_ + splitBarWidth;
      movedRight = true;
    }
    if (each == column)
      return x;
    x += each->displayWidth();
    afterSplit = afterSplit || each == split_;
  }
  return -1;
}

// How far the texts of COLUMN's cells may reach: its right edge, or the
// pane's edge (the split bar, the window's right edge) for the last visible
// column of a pane with its texts on the left, so that a long text is not
// cut short beside empty room.
long IContainerControl::textRight(IContainerColumn *column) const {
  long right = columnLeft(column) + column->displayWidth();
  // A column of the left pane wider than the pane stops at the split bar.
  bool leftPane = split_ != nullptr;
  for (IContainerColumn *each : columns_) {
    if (each == column)
      break;
    leftPane = leftPane && each != split_;
  }
  if (leftPane)
    right = std::min(right, shownSplit_);
  if (column->dataAlignment() != IContainerColumn::alignLeft)
    return right;
  if (column == split_)
    return shownSplit_;
  bool seen = false, afterSplit = split_ == nullptr;
  for (IContainerColumn *each : columns_) {
    if (seen && each->isVisible() && (afterSplit || each == split_))
      return right;
    seen = seen || each == column;
    afterSplit = afterSplit || each == split_;
  }
  // Reached by the last column: its text may run to the window's edge, or further if the column
  // itself does.
  return std::max(right, size_.width());
}

IContainerColumn *IContainerControl::columnAt(long shown) const {
  const long x = shown + scrollLeft_;
  for (IContainerColumn *column : columns_) {
    const long left = columnLeft(column);
    if (left >= 0 && x >= left && x < left + column->displayWidth())
      return column;
  }
  return nullptr;
}

IContainerColumn *IContainerControl::columnBorderAt(long shown) const {
  if (!details_ || !titles_)
    return nullptr;
  const long x = shown + scrollLeft_;
  IContainerColumn *found = nullptr;
  // One more than the grip, so a border exactly borderGrip away still counts. Of two equally near
  // borders the first column's wins.
  long nearest = borderGrip + 1;
  for (IContainerColumn *column : columns_) {
    const long left = columnLeft(column);
    if (left < 0)
      continue;
    const long distance = std::labs(left + column->displayWidth() - x);
    if (distance < nearest) {
      nearest = distance;
      found = column;
    }
  }
  return found;
}

// Drags a heading's border. The state is in sizing_: set by the press, cleared by the release or
// by the loss of the capture, and while it is null the moves are left to others. False lets
// handleDefault go on with the message.
bool IContainerControl::sizeColumn(unsigned message, const IPoint &point) {
  switch (message) {
  case WM_LBUTTONDOWN:
    if (point.y() < 0 || point.y() >= headingHeight())
      return false;
    sizing_ = columnBorderAt(point.x());
    if (!sizing_)
      return false;
    sizingFrom_ = point.x();
    sizingWidth_ = sizing_->displayWidth();
    // fitColumns would otherwise give the column its fitted width back at the next paint.
    sizing_->setFitToContents(false);
    SetCapture(handle_);
    return true;
  case WM_MOUSEMOVE:
    if (!sizing_)
      return false;
    // Counted from the press and not from the last move: a width of 80 pressed at 200 is 110 with
    // the mouse at 230. After the minimum has stopped it, the border therefore meets the mouse
    // again at the same place.
    sizing_->setDisplayWidth(std::max(minimumColumnWidth, sizingWidth_ + point.x() - sizingFrom_));
    scrollLeftTo(scrollLeft_);
    refresh();
    return true;
  case WM_LBUTTONUP:
    if (!sizing_)
      return false;
    sizing_ = nullptr;
    if (GetCapture() == handle_)
      ReleaseCapture();
    return true;
  case WM_CAPTURECHANGED:
    sizing_ = nullptr;
    return false;
  default:
    return false;
  }
}

IRectangle IContainerControl::cellRect(IContainerObject *object, IContainerColumn *column) const {
  const IRectangle row = objectRect(object);
  if (row == IRectangle())
    return row;
  // Row 3 of 15 pixels at offset 20 under a heading of 17 lies at 45 - 20 + 17 = 42.
  const long top = row.minPoint().y() - scrollTop_ + headingHeight();
  if (isIconLayout())
    return IRectangle(IPoint(row.minPoint().x(), top),
                      IPoint(row.maxPoint().x(), top + row.size().height()));
  const long at = column ? columnLeft(column) : 0;
  const long width = column ? column->displayWidth() : size_.width();
  if (at < 0)
    return IRectangle();
  const long left = column ? at - scrollLeft_ : 0;
  return IRectangle(IPoint(left, top), IPoint(left + width, top + rowHeight()));
}

IEntryField *IContainerControl::openEditWindow(IContainerObject *object, IContainerColumn *column) {
  closeEditWindow(false);
  // In the details view the edit needs an editable column; in the other views COLUMN is ignored
  // and the icon text is edited.
  if (!containsObject(object) || (details_ && (!column || !column->isEditable())))
    return nullptr;
  const IRectangle cell = cellRect(object, details_ ? column : nullptr);
  if (cell == IRectangle())
    return nullptr;
  editObject_ = object;
  editColumn_ = details_ ? column : nullptr;
  edit_ = std::make_unique<CnrEditField>(this, cell);
  const std::string text = editColumn_ ? object->fieldText(column->field()) : object->iconText();
  edit_->setText(text.c_str());
  edit_->selectAll();
  edit_->setFocus();
  return edit_.get();
}

IContainerControl &IContainerControl::closeEditWindow(bool apply) {
  if (!edit_)
    return *this;
  // Read while the field still exists; this is the text that is stored below.
  editText_ = edit_->text();
  if (apply) {
    IEvent event(this, endEditEvent, as_parameter(editObject_), as_parameter(editColumn_));
    const bool handled = dispatchHandlers(event);
    // The text is stored when no handler takes the event or when the answer is non-zero; a handler
    // that takes it and answers 0 keeps the old text.
    if (!handled || event.result() != 0) {
      if (editColumn_)
        editObject_->setFieldText(editColumn_->field(), editText_);
      else
        editObject_->setIconText(editText_);
    }
  }
  // Taken back before the field is destroyed, so that the keyboard stays with the container.
  if (edit_->hasFocus())
    setFocus();
  edit_.reset();
  editObject_ = nullptr;
  editColumn_ = nullptr;
  changed(false);
  return *this;
}

void IContainerControl::moveCursorTo(long index) {
  const auto &list = rows();
  if (list.empty())
    return;
  // An index past either end becomes the first or last row, which lets the key code add and
  // subtract without checks.
  const long to = std::clamp(index, 0L, static_cast<long>(list.size()) - 1);
  IContainerObject *object = list[static_cast<size_t>(to)];
  setCursor(object);
  const IRectangle shown = objectRect(object);
  // The smallest scroll that shows the row whole: a row from 45 to 60 in a viewport of 50 at
  // offset 0 scrolls to 10.
  if (shown.minPoint().y() < scrollTop_)
    scrollTo(shown.minPoint().y());
  else if (shown.maxPoint().y() > scrollTop_ + viewportHeight())
    scrollTo(shown.maxPoint().y() - viewportHeight());
}

bool IContainerControl::hasTreeButton(const Node &node) const {
  return !details_ && !isIconLayout() && node.first != nullptr;
}

// A box in the indent column of the row's depth.
IRectangle IContainerControl::treeButtonRect(const Node &node, const IRectangle &row) const {
  constexpr long edge = 9;
  // A 9 pixel box centred in a 16 pixel indent: depth 2 gives 32 + 3 = 35.
  const long left = node.depth * treeIndent + (treeIndent - edge) / 2;
  const long top = row.minPoint().y() + (row.size().height() - edge) / 2;
  return IRectangle(IPoint(left, top), IPoint(left + edge, top + edge));
}

bool IContainerControl::treeKey(unsigned long key) {
  if (details_ || isIconLayout() || cursor_ == nullptr)
    return false;
  // The cursor's node is there to be found, because removing an object also clears the cursor that
  // names it.
  Node &node = nodes_.at(cursor_);
  const bool expandable = node.first != nullptr;
  switch (key) {
  case VK_ADD:
  case VK_OEM_PLUS:
    if (expandable)
      expand(cursor_);
    // Answered true even for a leaf, so the key goes no further.
    return true;
  case VK_SUBTRACT:
  case VK_OEM_MINUS:
    if (expandable)
      collapse(cursor_);
    return true;
  case VK_RIGHT:
    if (expandable && node.collapsed)
      expand(cursor_);
    else if (expandable)
      moveCursorTo(rowIndex(node.first->object.get()));
    return true;
  case VK_LEFT:
    if (expandable && !node.collapsed)
      collapse(cursor_);
    else if (node.parent != &top_)
      moveCursorTo(rowIndex(node.parent->object.get()));
    return true;
  default:
    return false;
  }
}

bool IContainerControl::handleDefault(IEvent &event) {
  // Read for all messages, but meaningful for the mouse ones alone.
  const IPoint point(GET_X_LPARAM(event.parameter2()), GET_Y_LPARAM(event.parameter2()));
  const auto message = static_cast<unsigned>(event.eventId());
  const Bars b = bars();
  // The columns' bar first: it takes the wheel only with Shift held.
  if (long left = scrollLeft_;
      b.horizontal > 0 &&
      columnsBar_.handle(handle_, message, event.parameter1(),
                         static_cast<long>(event.parameter2()),
                         ISize(size_.width() - b.vertical, size_.height()), scrolledWidth(),
                         size_.width() - b.vertical, left, 0, horizontalStep)) {
    if (left != scrollLeft_)
      scrollLeftTo(left);
    else
      refresh();
    return true;
  }
  {
    const long lh = lineHeight();
    const long shown = (scrollTop_ + lh - 1) / lh;
    long top = shown;
    if (bar_.handle(handle_, message, event.parameter1(), static_cast<long>(event.parameter2()),
                    ISize(size_.width(), size_.height() - b.horizontal), lineCount(), visibleRows(),
                    top, headingHeight())) {
      if (top != shown)
        scrollTo(top * lh);
      else
        refresh();
      return true;
    }
  }
  // Before the clicks below, since a press on a heading border must not also count as a click.
  if (sizeColumn(message, point))
    return true;
  switch (event.eventId()) {
  case closeEditMessage:
    closeEditWindow(event.parameter1() != 0);
    return true;
  case WM_LBUTTONDOWN: {
    IContainerObject *object = objectAt(point);
    setFocus();
    if (object) {
      setCursor(object);
      const Node &node = nodes_.at(object);
      // The button is tested before the selection, so opening a branch does not toggle the row in
      // a multiple-selection container.
      if (hasTreeButton(node) &&
          classlib::paint::contains(treeButtonRect(node, cellRect(object, nullptr)), point.x(),
                                    point.y())) {
        if (node.collapsed)
          expand(object);
        else
          collapse(object);
        return true;
      }
      // In a multiple-selection container a click selects or deselects.
      if (style_ & multipleSelection)
        setSelected(object, !isSelected(object));
      if (style_ & extendedSelection)
        selectByClick(object, (event.parameter1() & MK_CONTROL) != 0);
    }
    sendEvent(clickEvent, as_parameter(object));
    return true;
  }
  case WM_LBUTTONDBLCLK: {
    // A double click on a row with children opens or closes its branch too.
    IContainerObject *object = objectAt(point);
    if (object != nullptr && hasTreeButton(nodes_.at(object))) {
      const Node &node = nodes_.at(object);
      const bool onButton = classlib::paint::contains(
          treeButtonRect(node, cellRect(object, nullptr)), point.x(), point.y());
      if (node.collapsed)
        expand(object);
      else
        collapse(object);
      if (onButton)
        return true;
    }
    sendEvent(enterEvent, as_parameter(object));
    return true;
  }
  case WM_RBUTTONUP:
    sendEvent(popUpEvent, as_parameter(objectAt(point)), event.parameter2());
    return true;
  case WM_KEYDOWN:
    break;
  default:
    return IControl::handleDefault(event);
  }
  const auto &list = rows();
  // -1 without a cursor, or for one hidden in a collapsed branch; the up, down and page keys then
  // start at the first row.
  const long at = cursor_ ? rowIndex(cursor_) : -1;
  const long last = static_cast<long>(list.size()) - 1;
  switch (event.parameter1()) {
  case VK_UP:
  case VK_DOWN:
    moveCursorTo(at < 0 ? 0 : at + (event.parameter1() == VK_UP ? -1 : 1));
    return true;
  case VK_PRIOR:
  case VK_NEXT: {
    // To the last (first) row shown whole, then a page on.
    const long page = visibleRows();
    const long rh = rowHeight();
    const long firstShown = (scrollTop_ + rh - 1) / rh;
    const long lastShown = std::min(last, firstShown + page - 1);
    if (at < 0) {
      moveCursorTo(0);
    } else if (isIconLayout()) {
      // The view moves by the lines of cells it shows, the cursor with it.
      const long lines = event.parameter1() == VK_PRIOR ? -page : page;
      scrollTo(scrollTop_ + lines * lineHeight());
      moveCursorTo(at + lines * cellsPerRow());
    } else if (event.parameter1() == VK_PRIOR)
      moveCursorTo(at != firstShown ? firstShown : at - page + 1);
    else
      moveCursorTo(at != lastShown ? lastShown : at + page - 1);
    return true;
  }
  case VK_LEFT:
  case VK_RIGHT:
    // In the tree the two keys open and close branches, which treeKey does after the switch.
    if (!details_)
      break;
    scrollHorizontally(event.parameter1() == VK_LEFT ? -horizontalStep : horizontalStep);
    return true;
  case VK_HOME:
    moveCursorTo(0);
    return true;
  case VK_END:
    moveCursorTo(last);
    return true;
  case VK_SPACE:
    // The cursored row's selection, as a click gives it.
    if (cursor_ && (style_ & (multipleSelection | extendedSelection))) {
      setSelected(cursor_, !isSelected(cursor_));
      return true;
    }
    return IControl::handleDefault(event);
  case VK_RETURN: {
    // The enter notification; left unanswered, Enter presses the default
    // button, as in any dialog.
    IEvent enter(this, enterEvent, as_parameter(cursor_), 0);
    if (!dispatchHandlers(enter))
      return IControl::handleDefault(event);
    return true;
  }
  case VK_F1:
    sendEvent(helpEvent);
    return true;
  default:
    break;
  }
  if (treeKey(event.parameter1()))
    return true;
  return IControl::handleDefault(event);
}

// Indexes into rows(), so the answer changes with sorting and collapsing: rows 0 and 3 give "0,3".
std::string IContainerControl::dumpSelection() const {
  std::string out;
  const auto &list = rows();
  for (size_t i = 0; i < list.size(); ++i)
    if (nodes_.at(list[i]).selected)
      out += (out.empty() ? "" : ",") + std::to_string(i);
  return out.empty() ? "none" : out;
}

std::vector<std::string> IContainerControl::dumpItems() const {
  std::vector<std::string> out;
  for (const IContainerObject *object : rows()) {
    if (isIconLayout()) {
      const IPoint at = objectRect(const_cast<IContainerObject *>(object)).minPoint();
      out.push_back(object->iconText() + " at (" + std::to_string(at.x()) + "," +
                    std::to_string(at.y()) + ")");
      continue;
    }
    if (!details_) {
      out.push_back(object->iconText());
      continue;
    }
    std::string line;
    // Hidden columns are written too, as columns_ is walked without asking isVisible.
    for (size_t c = 0; c < columns_.size(); ++c)
      line += (c ? "\t" : "") + object->fieldText(columns_[c]->field());
    out.push_back(line);
  }
  return out;
}

// A plus in a box for a collapsed branch, a minus for an open one.
void IContainerControl::paintTreeButton(HDC dc, const IRectangle &box, bool collapsed,
                                        uint32_t ink) {
  using namespace classlib::paint;
  fill(dc, box, system_colour(COLOR_WINDOW));
  outline(dc, box, system_colour(COLOR_BTNSHADOW));
  const long x = box.minPoint().x(), y = box.minPoint().y(), edge = box.size().width();
  fill(dc, IRectangle(IPoint(x + 2, y + edge / 2), IPoint(x + edge - 2, y + edge / 2 + 1)), ink);
  if (collapsed)
    fill(dc, IRectangle(IPoint(x + edge / 2, y + 2), IPoint(x + edge / 2 + 1, y + edge - 2)), ink);
}

void IContainerControl::paintRow(HDC dc, IContainerObject *object, const IRectangle &row) {
  using namespace classlib::paint;
  const Node &node = nodes_.at(object);
  const bool selected = node.selected;
  const unsigned flags = part_flags(*this);
  fill(dc, row, backgroundColor().asRGBLong());
  if (selected)
    part(dc, row, ORX_PART_ITEM, flags | ORX_PART_CHECKED);
  // The selection's text colour comes before grey, as the highlight lies behind the text.
  const uint32_t ink = selected                                 ? system_colour(COLOR_HIGHLIGHTTEXT)
                       : object->showsNoValue() || !isEnabled() ? system_colour(COLOR_GRAYTEXT)
                                                                : foregroundColor().asRGBLong();
  if (!details_) {
    // The tree's rows leave their depth's indent to the button.
    long left = (node.depth + 1) * treeIndent + cellPad;
    if (hasTreeButton(node))
      paintTreeButton(dc, treeButtonRect(node, row), node.collapsed, ink);
    if (const long edge = iconSize()) {
      draw_icon(dc, left, row.minPoint().y() + (row.size().height() - edge) / 2, object->icon(),
                edge);
      left += edge + cellPad;
    }
    draw_text(dc, IRectangle(IPoint(left, row.minPoint().y()), row.maxPoint()), object->iconText(),
              font(), ink, DT_LEFT | DT_VCENTER);
  } else {
    for (IContainerColumn *column : columns_) {
      const long at = columnLeft(column);
      if (at < 0)
        continue;
      const long left = at - scrollLeft_;
      const IRectangle cell(IPoint(left + cellPad, row.minPoint().y()),
                            IPoint(textRight(column) - scrollLeft_ - cellPad, row.maxPoint().y()));
      draw_text(dc, cell, object->fieldText(column->field()), font(), ink,
                alignment_format(column->dataAlignment()) | DT_VCENTER);
      if (column->hasVerticalSeparator())
        fill(dc,
             IRectangle(IPoint(left + column->displayWidth() - 1, row.minPoint().y()),
                        IPoint(left + column->displayWidth(), row.maxPoint().y())),
             system_colour(COLOR_WINDOWFRAME));
    }
  }
  // Last, so that the focus mark lies over the text.
  if (object == cursor_ && (flags & ORX_PART_FOCUSED))
    part(dc, row, ORX_PART_FOCUS, flags);
}

void IContainerControl::paintWindow(HDC dc) {
  using namespace classlib::paint;
  const IRectangle area = paintRect();
  fill(dc, area, backgroundColor().asRGBLong());
  // Fewer or narrower columns, or a wider window, may leave less to scroll.
  const Bars b = bars();
  scrollLeft_ =
      std::clamp(scrollLeft_, 0L, std::max(0L, scrolledWidth() - size_.width() + b.vertical));
  const long lh = lineHeight();
  if (isIconLayout()) {
    paintCells(dc, area);
    bar_.paint(dc, size_, lineCount(), visibleRows(), (scrollTop_ + lh - 1) / lh, isEnabled());
    part(dc, at_origin(size_), ORX_PART_PANEL, part_flags(*this));
    return;
  }
  if (details_)
    fitColumns();
  const auto &list = rows();
  const long rh = rowHeight(), top = headingHeight();
  // The rows of the viewport that meet the painted area.
  const long from = std::max(top, area.minPoint().y()) - top + scrollTop_;
  const long to = std::min(size_.height(), area.maxPoint().y()) - top + scrollTop_;
  // Control coordinates have become list coordinates: an area from 47 to 77 under a heading of 17
  // at offset 20 is 50 to 80, with rows of 15 the rows 3 to 5. The end is exclusive, hence to - 1.
  const long first = from / rh;
  const long last = std::min(static_cast<long>(list.size()) - 1, (to - 1) / rh);
  rowsPainted_ = 0;
  for (long i = first; i <= last; ++i, ++rowsPainted_) {
    const long y = top + i * rh - scrollTop_;
    paintRow(dc, list[static_cast<size_t>(i)],
             IRectangle(IPoint(0, y), IPoint(size_.width(), y + rh)));
  }
  if (details_ && top == 0 && split_)
    fill(dc,
         IRectangle(IPoint(shownSplit_ - scrollLeft_, 0),
                    IPoint(shownSplit_ - scrollLeft_ + splitBarWidth, size_.height())),
         system_colour(COLOR_BTNSHADOW));
  // After the rows, since the first one may stick out above the viewport and the headings cover
  // that part.
  if (details_ && area.minPoint().y() < top)
    paintHeadings(dc);
  bar_.paint(dc, ISize(size_.width(), size_.height() - b.horizontal), lineCount(), visibleRows(),
             (scrollTop_ + lh - 1) / lh, isEnabled(), top);
  if (b.horizontal > 0) {
    const long view = size_.width() - b.vertical;
    columnsBar_.paint(dc, ISize(view, size_.height()), scrolledWidth(), view, scrollLeft_,
                      isEnabled());
    // The corner between the two bars.
    if (b.vertical > 0)
      fill(dc,
           IRectangle(IPoint(view, size_.height() - b.horizontal - 1),
                      IPoint(size_.width() - 1, size_.height() - 1)),
           system_colour(COLOR_BTNFACE));
  }
  // The panel comes last, over the rows and the bars.
  part(dc, at_origin(size_), ORX_PART_PANEL, part_flags(*this));
}

// Sets the widths of the columns that fit their contents, then the place of the split bar. It
// measures the heading and the text of every row in rows() for such a column, so its cost grows
// with the list at each paint of the details view.
void IContainerControl::fitColumns() {
  using namespace classlib::paint;
  shownSplit_ = splitPosition_;
  const IFont shown = font();
  for (IContainerColumn *column : columns_) {
    if (!column->fitsToContents())
      continue;
    long widest = text_width(shown, column->headingText());
    for (IContainerObject *object : rows())
      widest = std::max(widest, text_width(shown, object->fieldText(column->field())));
    // The pads on both sides and the separator's pixel.
    column->setDisplayWidth(widest + 2 * cellPad + 1);
  }
  if (split_ == nullptr || !split_->fitsToContents())
    return;
  // The visible widths on both sides, the bar counted with the right one.
  long left = 0, right = splitBarWidth;
  bool afterSplit = false;
  for (IContainerColumn *column : columns_) {
    if (!column->isVisible())
      continue;
    (afterSplit ? right : left) += column->displayWidth();
    afterSplit = afterSplit || column == split_;
  }
  // The split stays at its set position unless the right pane would be cut, and is pushed no
  // further left than the left columns need. With a position of 200, left 90 and right 80, a
  // window of 300 leaves it at 200, one of 250 moves it to 170 and one of 150 to 90.
  shownSplit_ = std::min(splitPosition_, std::max(left, size_.width() - right));
}

void IContainerControl::paintHeadings(HDC dc) {
  using namespace classlib::paint;
  const long top = headingHeight();
  // The focus belongs to the rows, so the headings are drawn without it.
  const unsigned flags = part_flags(*this) & ~ORX_PART_FOCUSED;
  // The headings, over any partly scrolled row; past the last column an
  // empty section.
  fill(dc, IRectangle(IPoint(0, 0), IPoint(size_.width(), top)), system_colour(COLOR_BTNFACE));
  part(dc, IRectangle(IPoint(0, 0), IPoint(size_.width(), top)), ORX_PART_HEADER, flags);
  for (IContainerColumn *column : columns_) {
    const long at = columnLeft(column);
    if (at < 0)
      continue;
    const long left = at - scrollLeft_;
    part(dc, IRectangle(IPoint(left, 0), IPoint(left + column->displayWidth(), top)),
         ORX_PART_HEADER, flags);
    draw_text(
        dc,
        IRectangle(IPoint(left + cellPad, 0), IPoint(left + column->displayWidth() - cellPad, top)),
        column->headingText(), font(), foregroundColor().asRGBLong(),
        alignment_format(column->headingAlignment()) | DT_VCENTER);
  }
  if (split_)
    fill(dc,
         IRectangle(IPoint(shownSplit_ - scrollLeft_, 0),
                    IPoint(shownSplit_ - scrollLeft_ + splitBarWidth, size_.height())),
         system_colour(COLOR_BTNSHADOW));
}
