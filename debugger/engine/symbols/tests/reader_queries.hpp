// The queries a debug reader answers from what it has read: the scope tree,
// entries, line records, source-file nodes and publics. The hostile-input tests
// run them over damaged units, where the sanitizers judge the result.
#pragma once

#include "readers/debug_reader.hpp"
#include "readers/symbol_node.hpp"

#include <memory>
#include <vector>

namespace reader_queries {

inline void walk(Symbol_Node *node, int depth = 0) {
  for (; node != nullptr && depth < 64; node = node->next_sibling())
    walk(node->first_child(), depth + 1);
}

inline void run(Debug_Reader *reader, const Section_List &sections) {
  walk(reader->global_symbols());
  reader->entries(sections);
  reader->primary_source();
  CUL_Pointer_List<Source_Node> &nodes = reader->source_file_nodes();
  CUL_Pointer_List<Line_Record> &lines = reader->line_records();
  for (uint32_t i = 0; i < lines.count(); ++i) {
    const Line_Record *r = lines.at(i);
    CUL_Pointer_List<Line_Record> out;
    reader->address_lines(out, {r->section, r->offset});
    reader->line_items(out, {r->source, r->line});
    std::vector<std::unique_ptr<Code_Range>> ranges;
    reader->line_code_ranges(ranges, {r->source, r->line});
  }
  for (uint32_t i = 0; i < nodes.count(); ++i) {
    CUL_Pointer_List<Line_Record> out;
    reader->file_lines(out, nodes.at(i));
    reader->last_line(nodes.at(i));
  }
  CUL_Pointer_List<Entry_Record> publics;
  reader->publics(publics, sections);
  reader->language();
}

} // namespace reader_queries
