// Static data in the assembler listing: each item's initial values kept as
// data directives, and the registry of what the listing head declares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct IlSymbol;

// The registry: publics (class 4 items that are not communal), external
// procedures, external data, and per data segment its items in order.
struct StaticListRegistry {
  std::vector<IlSymbol *> publics;
  std::vector<IlSymbol *> external_procs;
  std::vector<IlSymbol *> external_data;
  struct Segment {
    int32_t section;
    std::vector<IlSymbol *> items;
    size_t listed = 0; // items already written
    uint32_t end = 0;  // end offset of the last item written
  };
  std::vector<Segment> segments; // in the order segments first received an item
};

// Enters an item in the registry (once).
void lst_record_static_item(IlSymbol *item);
// Appends the directives of one initial value at `offset` within the item.
void lst_static_data(IlSymbol *item, uint8_t type, int32_t offset, uint32_t length, int32_t count,
                     const uint8_t *value);
// A table of code addresses in the constant segment (a multiway branch's
// jump table): listed among that segment's items, in their order, as one
// "dd offset" line per entry.
void lst_static_address_table(IlSymbol *table, const std::vector<IlSymbol *> &targets);
// The text kept for an item ("" when none).
std::string lst_static_text(const IlSymbol *item);

StaticListRegistry &lst_static_registry();
// Writes items first..last of one segment's list; answers the last end.
uint32_t lst_static_items(const std::vector<IlSymbol *> &items, size_t last, size_t first,
                          uint32_t previous_end, bool first_in_segment);
// Items of the constant and uninitialised segments not yet written, and the
// writing of them (each in its segment block).
bool lst_static_pending();
void lst_static_write_pending();
// Writes every segment's items not yet written, segment by segment.
void lst_static_write_segments();
void lst_free_static_lists();
// Forgets everything (tests and run end).
void lst_static_reset();
