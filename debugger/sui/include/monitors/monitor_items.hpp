// The rows of a monitor container: one MonitorContainerEntry per monitor,
// which hears the monitor's changes, and one MonitorItem per node shown.
// The container has no tree: each item's row stands right after the one
// before it in display order, with indentation and a marker in its name.
#pragma once

#include "bindings/monitor_tk.hpp"
#include "monitors/monitor_model.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IContainerObject;
class MonitorContainer;
class MonitorContainerEntry;

// The most elements an expanded aggregate shows at once: NUMBEROFELEMENTS,
// or 50 when it is unset or not a number above 0.
int32_t elementLimit();
// Reads the limit again (start-up, and tests that set the variable).
void readElementLimit();

class MonitorItem {
public:
  enum Kind : uint8_t { scalar = 0, pointer = 1, structure = 2, array = 3 };
  static constexpr size_t valueWidth = 10;
  // Where a new item's row goes: at the end, first, or after an item.
  struct Place {
    bool atEnd = true;
    MonitorItem *after = nullptr;
    static Place end() { return {true, nullptr}; }
    static Place following(MonitorItem *item) { return {false, item}; }
  };

  // NODE none: the monitor's root node.
  MonitorItem(MonitorContainerEntry &entry, MonitorItem *parent, tk_tree_node *node, Place place);
  ~MonitorItem();
  MonitorItem(const MonitorItem &) = delete;
  MonitorItem &operator=(const MonitorItem &) = delete;

  static uint8_t kindOf(uint8_t nodeKind);

  // ---- User actions (beep while disabled or a request is pending) ----
  void activateColumn(int column);
  void activate();
  bool expand();
  bool collapse();
  bool dereference();
  void editValue();
  bool setValue(const std::string &text);
  void nextRepresentation();
  void setRepresentation(uint32_t representation);
  bool hasMoreElementsThanShown();
  // Asks for the first element to show (dialog 16560) and pages there.
  void showElementRange();
  static bool canChangeRepresentation(const std::vector<MonitorItem *> &selection);
  bool hasSelectedArrayAncestor(const std::vector<MonitorItem *> &selection) const;

  // ---- Changes of the reply ----
  void refresh(tk_tree_node *node, bool withNames);

  // ---- Display order ----
  MonitorItem *next();
  MonitorItem *previous();
  MonitorItem *nextValueItem();
  MonitorItem *previousValueItem();
  MonitorItem *lastDescendant();
  MonitorItem *nextSibling();
  MonitorItem *previousSibling();

  // The node of this item, found again from its path (none when broken).
  tk_tree_node *currentNode();

  MonitorContainerEntry &entry() const { return entry_; }
  MonitorItem *parent() const { return parent_; }
  uint8_t kind() const { return kind_; }
  bool isPointer() const { return kind_ == pointer; }
  bool isNotStructure() const { return kind_ != structure; }
  bool isExpanded() const { return expanded_; }
  int32_t firstElement() const { return firstElement_; }
  int32_t shownCount() const { return shownCount_; }
  const std::vector<uint32_t> &representations() const { return reps_; }
  int32_t currentRepresentation() const { return currentRep_; }
  const std::vector<std::unique_ptr<MonitorItem>> &children() const { return children_; }
  const std::string &nameText() const { return nameText_; }
  const std::string &valueText() const { return valueText_; }
  const std::string &statusText() const { return statusText_; }
  const std::string &locationText() const { return locationText_; }
  void setStatusText(const std::string &text);
  IContainerObject *row() const { return row_; }
  // The item whose row ROW is, or none.
  static MonitorItem *ofRow(IContainerObject *row);

  // Shows elements from FIRST of the item's node (two levels deep).
  void showElements(tk_tree_node *node, int32_t first);
  void hideElements(tk_tree_node *node);

private:
  bool refused() const;
  int depth() const;
  void buildNameText(const std::string &name);
  void setValueText(std::string text);
  void buildDescription();
  void flipMarker(char from, char to);
  void updateRow();
  size_t locateChild(const MonitorItem *child) const;
  void replaceChild(MonitorItem *old, tk_tree_node *node);
  void readRepresentations(tk_tree_node *node);

  MonitorContainerEntry &entry_;
  MonitorItem *parent_;
  uint8_t kind_ = scalar;
  std::vector<uint32_t> reps_;
  int32_t currentRep_ = 0;
  int32_t firstElement_ = 1;
  int32_t requestedFirst_ = 0;
  int32_t shownCount_ = 0;
  bool expanded_ = false;
  std::vector<std::unique_ptr<MonitorItem>> children_;
  std::string nameText_, valueText_, statusText_, locationText_;
  MonitorTK toolkit_;
  IContainerObject *row_ = nullptr;
};

class MonitorContainerEntry : public MonitorEntryListener {
public:
  // Shows MONITOR after the rows of ANCHOR (none: at the end).
  MonitorContainerEntry(std::unique_ptr<MonitorEntry> monitor, MonitorContainer &container,
                        MonitorContainerEntry *anchor);
  ~MonitorContainerEntry() override;

  void rebuild() override;
  void refresh(MonitorEntry &entry, bool withNames) override;
  void remove(MonitorEntry &entry) override;
  void updateEnablement(MonitorEntry &entry) override;

  // Asks the engine; the flag follows with the reply's change.
  void setEnabled(bool state);
  void close();
  // (longest name plus its value, longest name) over this monitor's rows
  // and those after it.
  std::pair<size_t, size_t> textWidths();

  MonitorEntry &monitor() const { return *monitor_; }
  MonitorContainer &container() const { return container_; }
  MonitorItem &root() const { return *root_; }
  bool isEnabled() const { return enabled_; }
  const std::string &expression() const { return expression_; }
  const MonitorTK::Context &context() const { return context_; }
  const std::string &moduleName() const { return moduleName_; }
  const std::string &partName() const { return partName_; }
  const std::string &fileName() const { return fileName_; }
  const std::string &entryName() const { return entryName_; }

private:
  std::unique_ptr<MonitorEntry> monitor_;
  MonitorContainer &container_;
  MonitorTK toolkit_;
  std::string expression_, moduleName_, partName_, fileName_, entryName_;
  MonitorTK::Context context_;
  bool enabled_ = true;
  std::unique_ptr<MonitorItem> root_;
};

// The display texts of the rows, loaded once.
enum MonitorText : int {
  TEXT_MONITOR_DISABLED = 17210,
  TEXT_MONITOR_ENABLED = 17211,
  TEXT_MONITOR_PART = 17212,
  TEXT_MONITOR_ENTRY = 17213,
  TEXT_MONITOR_LINE = 17214,
  TEXT_MONITOR_MODULE = 17215,
  TEXT_MONITOR_THREAD = 17216,
};
const std::string &monitorText(int number);
