// The unit's source-line table: one item per source line met, which the
// machine instructions point into and the object writers read.
#pragma once

#include <cstdint>
#include <string_view>

struct LineItem {
  uint32_t offset; // code offset, set when the line is placed
  uint32_t line_number;
  int32_t next;  // next item of the same code range; -1 ends
  int32_t stmt;  // the line statement's constant
  int32_t info;  // the line statement's datum
  uint16_t file; // W-code source-file index
  uint8_t used;  // placed by the emit phase
  uint8_t form;  // 5 when the line number exceeds 16 bits
};

// Makes the item for a line statement current (a repeated line and file
// keeps the current item) and answers its index, which also becomes
// current_line_index. Index 0 is no line.
int32_t cg_note_source_line(int32_t stmt, uint32_t line, int32_t info, uint16_t file);
// The items; index 0 is a placeholder for instructions without a line.
LineItem *line_items();
int32_t line_item_count();
// A new item for the line of item `index`, met again in the code after
// another line: answers its index.
int32_t line_item_repeat(int32_t index);
// Empties the table (a new unit).
void line_items_reset();

// The unit's source-file table, kept for the listings: the name the W-code
// gives each file index.
void cg_record_source_file(int32_t index, const char *name, uint16_t length);
// The name of file `index`; empty when the W-code named none.
std::string_view source_file_name(int32_t index);
void source_files_reset();
