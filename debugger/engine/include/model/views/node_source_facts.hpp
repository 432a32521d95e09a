// The facts a part's source file needs, taken from a node of the unit's
// source-file tree.
#pragma once

#include "model/views/epdc_file.hpp"

class Source_File_Node;

class Node_Source_Facts : public Source_File_Facts {
public:
  explicit Node_Source_Facts(const Source_File_Node *node) : node_(node) {}

  IString recorded_name() override;
  IString second_name() override;
  uint32_t expected_line_count() override;
  // Ascending and distinct; none when the node's unit has no reader.
  std::vector<uint32_t> code_lines() override;

  const Source_File_Node *node() const { return node_; }

private:
  const Source_File_Node *node_;
};
