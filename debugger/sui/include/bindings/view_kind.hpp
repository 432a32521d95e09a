// ViewKind: one of the view kinds (source, disassembly, mixed ...) the
// engine offers, with its place in the view order.
#pragma once

#include <cstdint>
#include <string>

class ViewKind {
public:
  // SAVED_ORDER -1: the kind takes the next place of the program-wide
  // count.
  ViewKind(std::string name, uint16_t viewNumber, uint8_t attributes, int32_t savedOrder);
  ~ViewKind();
  ViewKind(const ViewKind &) = delete;
  ViewKind &operator=(const ViewKind &) = delete;

  // Kinds alive in the whole program.
  static int32_t count();

  std::string name;
  uint16_t viewNumber = 0;
  bool attrFlag80 = false;
  uint32_t resourceId = 0; // 0 for a view number without a text of its own
  bool attrFlag40 = false;
  int32_t order = 0;
};
