// 16-bit segments: per kind a table of the segments opened so far and the
// current one; one counter numbers the segments of all kinds.
#include "symbols/seg16.h"

#include "driver/options.h"
#include "objout/object_writer.h"
#include "select/linkage.h"
#include "symbols/names.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <cstring>

namespace {

// Hands out room in 16-bit segments, none of which may grow past 64 KB. seg16_current returns the
// last segment of a kind while the request fits and otherwise opens another through seg16_new.
// Sizes live in the object writer, or in the table when there is none. seg16_make_entry uses this
// to reserve a small 16-bit entry for a procedure, which takes over the procedure's name.
struct KindTable {
  std::vector<Seg16Segment> segments; // the last one is current
};

KindTable g_tables[4];
uint32_t g_counter = 0;
// Segment numbers when no object is written (listing only).
int32_t g_next_unwritten = 1000;

// The four kinds must differ in the low two bits of their distance from SEG16_CONST, or two would
// share a table.
KindTable &table_of(uint8_t kind) { return g_tables[(kind - SEG16_CONST) & 3]; }

const char *class_of(uint8_t kind) {
  switch (kind) {
  case SEG16_CONST:
    return "CONST16";
  case SEG16_BSS:
    return "BSS16";
  case SEG16_DATA:
    return "DATA16";
  default:
    return "CODE";
  }
}

std::string hex_lower(uint32_t v) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  do {
    s.insert(s.begin(), digits[v & 0xF]);
    v >>= 4;
  } while (v != 0);
  return s;
}

Seg16Segment *segment_of(int32_t section) {
  for (KindTable &t : g_tables)
    for (Seg16Segment &s : t.segments)
      if (s.section == section)
        return &s;
  return nullptr;
}

uint32_t segment_size(int32_t section) {
  if (object_writer == nullptr) {
    const Seg16Segment *s = segment_of(section);
    return s != nullptr ? s->size : 0;
  }
  // Reserved space may run ahead of the bytes written, so the larger value is the true end.
  return std::max(object_writer->sectionOffset(section), object_writer->reservedEnd(section));
}

void set_segment_size(int32_t section, uint32_t size) {
  if (object_writer != nullptr)
    object_writer->setReservedEnd(section, size);
  else if (Seg16Segment *s = segment_of(section))
    s->size = size;
}

} // namespace

int32_t seg16_new(uint8_t kind) {
  KindTable &t = table_of(kind);
  // With stem abc and the counter at 26 the name is SEG16_abc1a. A negative stem length counts as
  // 0.
  std::string name =
      "SEG16_" +
      backend_files.source_stem.substr(
          0, static_cast<size_t>(std::max<int16_t>(backend_files.source_stem_length, 0))) +
      hex_lower(g_counter++);
  int32_t section = -1;
  if (object_writer != nullptr) {
    const char *cls = class_of(kind);
    uint32_t class_index =
        object_writer->nameIndex(static_cast<uint16_t>(std::strlen(cls)), cls, true);
    object_writer->defineSection(kind, static_cast<uint16_t>(name.size()), name.c_str(), 2,
                                 class_index, &section);
    if (backend_options.object_wanted && section >= 0)
      object_writer->openSectionBuffer(section, 300, nullptr);
  } else {
    section = g_next_unwritten++;
  }
  t.segments.push_back({section, std::move(name), 0});
  return section;
}

int32_t seg16_current(uint8_t kind, uint32_t bytes) {
  KindTable &t = table_of(kind);
  if (t.segments.empty())
    return seg16_new(kind);
  int32_t current = t.segments.back().section;
  // Eight bytes stay free: at size 65000 a request of 528 still fits, and 529 opens a new segment.
  // The 64-bit sum cannot wrap.
  if (uint64_t{segment_size(current)} + bytes + 8 > 65536)
    return seg16_new(kind);
  return current;
}

bool seg16_linkage(const IlSymbol *procedure) {
  return (linkage_info(procedure).flags & LK_FAR_RETURN) != 0;
}

IlSymbol *seg16_make_entry(IlSymbol *procedure) {
  ProcExt *p = procedure->proc();
  if (p == nullptr)
    return nullptr;
  // Makes repeated calls harmless: the name is prefixed once and one entry is reserved.
  if (p->entry16 != nullptr)
    return p->entry16;
  const TypeDesc *result = procedure->type_desc;
  // Must come before the prefix below, so that the entry gets the plain name and the body the one
  // with the dot.
  IlSymbol *entry =
      sym_find_or_add_external(procedure->name, procedure->name_length, 12, p->linkage,
                               result != nullptr ? static_cast<int32_t>(result->size) : 0,
                               result != nullptr ? result->data_type : 0);
  if (procedure->storage_class == 10)
    entry->storage_class = 10;
  // Asking for 0 bytes is enough, since seg16_current keeps free exactly the 8 that the entry
  // takes.
  int32_t section = seg16_current(SEG16_CODE, 0);
  uint32_t offset = segment_size(section);
  entry->segment = static_cast<int16_t>(section);
  entry->offset = static_cast<int32_t>(offset);
  entry->flags |= SYM_PLACED;
  procedure->storage_attributes |= 0x10000000;
  p->entry16 = entry;
  // The entry's 8 bytes of code (a far jump to the body) come with the body.
  set_segment_size(section, offset + 8);
  sym_prefix_name(procedure, '.');
  return entry;
}

const std::vector<Seg16Segment> &seg16_segments(uint8_t kind) { return table_of(kind).segments; }

bool seg16_is_segment(int32_t section) { return segment_of(section) != nullptr; }

void seg16_reset() {
  for (KindTable &t : g_tables)
    t.segments.clear();
  g_counter = 0;
  g_next_unwritten = 1000;
}
