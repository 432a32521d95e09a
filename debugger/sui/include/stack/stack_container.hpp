// StackContainer: the stack window's client, one row per stack entry. The
// cursored row names the entry the window's commands act on; its pop-up
// menu (a right click on a row) offers them, and Enter or a double click
// shows the row's source.
#pragma once

#include "bindings/neighbour_tks.hpp"

#include <icnrcol.hpp>
#include <icnrctl.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class SessionServices;

class StackEntryRow : public IContainerObject {
public:
  explicit StackEntryRow(uint32_t entry) : entry_(entry) {}
  uint32_t entry() const { return entry_; }

private:
  uint32_t entry_;
};

class StackContainer : public IContainerControl {
public:
  static constexpr unsigned long windowId = 4001, popupMenuId = 4600, showSourceId = 4601;
  static constexpr uint32_t reverseOrderBit = 0x80000000u;

  // DISPLAYWORD is the window's; the container keeps its own copy of the
  // row-order bit as it is now. Its pop-up menu comes from SERVICES'
  // resource library.
  StackContainer(IWindow *parent, const uint32_t &displayWord, SessionServices &services);
  ~StackContainer() override;

  // A row for stack entry ENTRY after the last row.
  StackEntryRow &addEntry(uint32_t entry);
  // A row for ENTRY, a later entry than every row's, where the row order
  // puts it: last, or first while the rows are reversed.
  StackEntryRow &addEntryInOrder(uint32_t entry);
  // The stack entry of the cursored row; null when no row is cursored.
  const StackEntryRow *cursoredEntry() const;
  // Brings the rows into the order the window's display word asks for,
  // keeping the cursored row cursored and in view.
  void applyRowOrder();
  bool rowsReversed() const { return reversed_; }
  // Shows, in the engine's order, the columns of DESCRIBED whose bit the
  // window's display word sets (engine column c is bit c - 1 and the rows'
  // field c - 1); the others go.
  void applyColumns(const std::vector<StackTK::Column> &described);

private:
  class Handler;

  // Cursors OBJECT and sends the window command ID to the frame.
  void commandFor(IContainerObject *object, unsigned long id);
  void showPopupMenu(IContainerObject *object, const IPoint &at);

  IWindow *frame_;
  SessionServices &services_;
  std::unique_ptr<Handler> handler_;
  const uint32_t &displayWord_;
  bool reversed_;
  std::vector<std::unique_ptr<IContainerColumn>> columns_;
};
