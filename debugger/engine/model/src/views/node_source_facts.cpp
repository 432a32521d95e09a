#include "model/views/node_source_facts.hpp"

#include "program/source_file_node.hpp"
#include "program/unit_scope.hpp"

#include <algorithm>

IString Node_Source_Facts::recorded_name() { return node_->name(); }

IString Node_Source_Facts::second_name() { return node_->second_text(); }

uint32_t Node_Source_Facts::expected_line_count() { return node_->last_line(); }

std::vector<uint32_t> Node_Source_Facts::code_lines() {
  std::vector<uint32_t> lines;
  Unit_Scope *owner = node_->owner();
  if (owner == nullptr)
    return lines;
  // The reader gives lines in record order, which need not be line order.
  owner->scope_values(lines, *node_);
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}
