// ProcessListRow: one process the engine can attach to, as the attach
// dialog's list shows it: ten texts and its place in the engine's list.
#pragma once

#include <icnrobj.hpp>

#include <array>
#include <cstdint>
#include <string>

class ProcessListRow : public IContainerObject {
public:
  static constexpr int textCount = 10;
  // POSITION counts from 1 in the engine's order; TEXTS fill the fields from
  // the first, the others stay empty.
  ProcessListRow(uint32_t position, const std::array<std::string, textCount> &texts);
  uint32_t position() const { return position_; }
  const std::string &text(int index) const { return texts_[index]; }
  std::string fieldText(unsigned long field) const override;

private:
  uint32_t position_;
  std::array<std::string, textCount> texts_;
};
