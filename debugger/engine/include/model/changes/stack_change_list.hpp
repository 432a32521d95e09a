// The stack change list (kind 10): stacks opened, refreshed or closed.
#pragma once

#include "codec/epdc_change_list.hpp"

#include <cstdint>
#include <vector>

class EPDC_Stack;

struct Stack_Change {
  // Modes.
  enum : uint32_t { closed = 1, refreshed = 4, opened = 6 };
  EPDC_Stack *stack = nullptr;
  // The inner entries that changed.
  uint32_t changed = 0;
  uint32_t mode = 0;
};

class Stack_Change_List : public EPDC_Change_List {
public:
  // The column kinds of the session's stack column table, in table order.
  Stack_Change_List(EPDC_Stream_Factory *session, std::vector<uint32_t> column_kinds);
  ~Stack_Change_List() override;
  // No duplicate check: a stack noted twice gives two items.
  void add(EPDC_Stack *stack, uint32_t changed, uint32_t mode);
  // Drops the notes of a stack about to be destroyed.
  void forget(const EPDC_Stack *stack);
  void note_change(uint32_t count) override;
  // Closed stacks give up their entries once they have been reported.
  void clear() override;
  void write_item(EPDC_Stream &stream, uint32_t index) override;
  uint32_t item_size(uint32_t index) override;
  const std::vector<Stack_Change> &changes() const { return changes_; }

private:
  std::vector<uint32_t> column_kinds_;
  std::vector<Stack_Change> changes_;
};
