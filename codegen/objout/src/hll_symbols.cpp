// HLL symbol records ("$$SYMBOLS"): procedures, blocks, variables, typedefs
// and tags, with fixups for storage and patches for lengths between labels.
//
// An ELF object carries the same two sections, not DWARF variables: these
// records are what the debugger reads, and they say what DWARF 2 says only
// roughly or not at all (decimal and string types, PL/I structures, the
// language the evaluator is chosen by). dbgtwin copies them from the linked
// program into its twin; offsets are R_386_32 relocations, which leave the
// linked address; segment fields get no relocation, dbgtwin sets them.
#include "driver/containers.h"
#include "driver/messages.h"
#include "driver/options.h"
#include "hll_encode.h"
#include "hll_state.h"
#include "objout/hll_debug.h"
#include "objout/object_writer.h"
#include "objout/omf_writer.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

using hll::Bytes;

namespace {

// The back end's build stamp in the compiler record.
constexpr char kBuildDate[] = "Dec 18 2026";
constexpr char kBuildTime[] = "09:00:00";

// Overflow margin of the symbols buffer: the longest piece put at once.
constexpr uint32_t kSymbolsMargin = 531;

struct ScopeState {
  bool scope_open = false;
  uint32_t scope_depth = 0;
  IlSymbol *proc_end_label = nullptr;
  IlSymbol *pending_begin_label = nullptr;
  IlSymbol *debug_end_label = nullptr;
  IlSymbol *debug_start_label = nullptr;
  uint16_t last_segment = 0xFFFF;
  std::vector<IlSymbol *> block_label_stack;
  std::vector<uint32_t> backlink_list; // triples: key, stream position, remaining count
  bool debug_active = false;
  bool symbols_open = false;
  IlSymbol *procedure = nullptr;
  int32_t types_section = -1;
  int32_t symbols_section = -1;
  std::unordered_map<const IlSymbol *, uint32_t> symbol_types;
  // Where each static item's record starts, for the member records naming it.
  std::unordered_map<const IlSymbol *, uint32_t> static_records;
};

ScopeState g_scope;

// Message 17 names the W-code record the debug data was read from.
[[noreturn]] void inconsistent() { msg_cannot_generate(); }

// Line numbers alone ask for no type or symbol record.
bool records_wanted() { return !(backend_options.line_numbers && !backend_options.debug_symbols); }

bool writing() { return g_scope.debug_active && g_scope.symbols_open && records_wanted(); }

uint32_t stream_position() {
  return writing() ? object_writer->sectionOffset(g_scope.symbols_section) : 0;
}

// The second symbol of a difference patch is found by its number; labels
// made here get one above the W-code's own numbers.
uint32_t numbered(IlSymbol *s) {
  if (s->number != 0 && sym_of_number(s->number) == s)
    return s->number;
  uint32_t n = std::max(symbol_table_capacity, symbol_highest) + 1;
  symbol_table = static_cast<IlSymbol **>(
      table_grow(symbol_table, sizeof(IlSymbol *), &symbol_table_capacity, n));
  symbol_table[n] = s;
  s->number = n;
  return n;
}

IlSymbol *new_label() {
  IlSymbol *label = sym_new_label();
  if (g_scope.procedure != nullptr) {
    label->segment = g_scope.procedure->segment;
    label->wcode_segment = g_scope.procedure->wcode_segment;
  }
  return label;
}

struct Fixup {
  uint32_t at; // in the record body, after the length
  uint8_t type;
  IlSymbol *target;
};

struct Patch {
  uint32_t at;
  uint8_t kind;
  IlSymbol *target;
  IlSymbol *second;
};

// Puts `bytes` into the symbols buffer; the buffer is flushed when its room
// is used up.
void put_bytes(OutBuffer *b, const uint8_t *bytes, size_t count) {
  while (count > 0) {
    size_t k = std::min<size_t>(count, kSymbolsMargin);
    std::memcpy(b->fill, bytes, k);
    b->fill += k;
    b->room -= static_cast<int32_t>(k);
    bytes += k;
    count -= k;
    if (b->room <= 0 && outbuf_make_room(b, 0) < 0)
      inconsistent();
  }
}

// Writes one symbol record: its length, then `body`; fixups and patches at
// body offsets go to the writer.
void put_symbol(const Bytes &body, std::initializer_list<Fixup> fixups = {},
                std::initializer_list<Patch> patches = {}) {
  if (!writing())
    return;
  Bytes record;
  uint32_t length = static_cast<uint32_t>(body.size());
  if (length < 128)
    hll::put8(record, length);
  else
    hll::put32be(record, length | 0x80000000u);
  uint32_t head = static_cast<uint32_t>(record.size());
  record.insert(record.end(), body.begin(), body.end());
  int32_t section = g_scope.symbols_section;
  uint32_t start = object_writer->sectionOffset(section);
  OutBuffer *b = object_writer->sectionBuffer(section);
  if (b == nullptr)
    inconsistent();
  // Fixed-up fields must not leave the buffer before the writer sees them.
  uint32_t fixed_end = 0;
  for (const Fixup &f : fixups)
    fixed_end = std::max(fixed_end, head + f.at + 4);
  if (fixed_end != 0 && b->room <= static_cast<int32_t>(fixed_end))
    outbuf_flush(b);
  // A fixup names a field still in the buffer, so the record goes in up to
  // the end of each fixed field in turn.
  size_t done = 0;
  for (const Fixup &f : fixups) {
    size_t end = head + f.at + (f.type == 7 ? 2 : 4);
    put_bytes(b, record.data() + done, end - done);
    done = end;
    object_writer->emitReference(section, b->fill - (f.type == 7 ? 2 : 4), f.type, f.target);
    b = object_writer->sectionBuffer(section);
  }
  put_bytes(b, record.data() + done, record.size() - done);
  for (const Patch &p : patches)
    object_writer->addPatch(section, start + head + p.at, p.kind, p.target,
                            static_cast<int32_t>(numbered(p.second)));
  object_writer->bytesWritten(b->fill, b);
}

uint32_t type_index_of(uint32_t type_number) {
  DebugTypeTable &t = hll_type_table();
  if (type_number == 0 || type_number >= t.type_map.size() || t.type_map[type_number] == 0)
    inconsistent();
  return hll_type_index(t.type_map[type_number]);
}

void compiler_record() {
  Bytes b = {0x40, uint8_t(hll_type_table().language), 0x04, ' ', ' ', ' ', ' '};
  std::string_view date = kBuildDate;
  hll::put8(b, static_cast<uint32_t>(date.size()));
  for (std::string_view text : {date, std::string_view(kBuildTime, 8)})
    for (char c : text)
      hll::put8(b, static_cast<uint8_t>(c));
  put_symbol(b);
}

void end_record() { put_symbol({0x02}); }

void release_scope_lists() {
  g_scope.block_label_stack.clear();
  g_scope.block_label_stack.shrink_to_fit();
  g_scope.backlink_list.clear();
  g_scope.backlink_list.shrink_to_fit();
}

void clear_labels() {
  g_scope.proc_end_label = nullptr;
  g_scope.pending_begin_label = nullptr;
  g_scope.debug_end_label = nullptr;
  g_scope.debug_start_label = nullptr;
}

// The back offset to the block that `key` registered, from `start`.
void backlink_record(uint16_t key, uint32_t start) {
  std::vector<uint32_t> &list = g_scope.backlink_list;
  size_t found = list.size();
  for (size_t i = list.size(); i >= 3; i -= 3)
    if (list[i - 3] == key) {
      found = i - 3;
      break;
    }
  if (found == list.size())
    inconsistent();
  int32_t back = static_cast<int32_t>(list[found + 1] - start);
  --list[found + 2];
  while (!list.empty() && list.back() == 0)
    list.resize(list.size() - 3);
  Bytes b = {0x1F};
  hll::put32(b, static_cast<uint32_t>(back));
  put_symbol(b);
}

void procedure_record(const HllDeclaration &d, IlSymbol *symbol) {
  ScopeState &s = g_scope;
  if (!writing())
    return;
  if (s.proc_end_label == nullptr || s.debug_start_label == nullptr || s.debug_end_label == nullptr)
    inconsistent(); // a procedure is declared inside its prologue's scope
  bool member = d.flags & 0x08;
  uint32_t start = stream_position();
  Bytes b = {uint8_t(member ? 0x1A : 0x1D)};
  hll::put32(b, 0);
  hll::put_index(b, g_scope.symbol_types[symbol]);
  uint32_t length_at = static_cast<uint32_t>(b.size());
  hll::put32(b, 0);
  uint32_t start_at = static_cast<uint32_t>(b.size());
  hll::put16(b, 0);
  uint32_t end_at = static_cast<uint32_t>(b.size());
  hll::put32(b, 0);
  if (member)
    hll::put_index(b, type_index_of(d.class_type_number));
  else
    hll::put16(b, 0);
  hll::put8(b, 0x08);
  hll::put_name(b, d.name);
  put_symbol(b, {{1, 1, symbol}},
             {{length_at, 0x44, s.proc_end_label, symbol},
              {start_at, 0x42, s.debug_start_label, symbol},
              {end_at, 0x44, s.debug_end_label, symbol}});
  if (d.backlink_key != 0)
    backlink_record(d.backlink_key, start);
}

// The storage a static record describes: the symbol a member is part of.
IlSymbol *storage_of(IlSymbol *symbol) {
  return (symbol->flags & SYM_MEMBER) && symbol->parent != nullptr ? symbol->parent : symbol;
}

} // namespace

void hll_reset() {
  hll_reset_types();
  g_scope = ScopeState{};
}

bool hll_debug_active() { return g_scope.debug_active; }
int32_t hll_types_section() { return g_scope.types_section; }
int32_t hll_symbols_section() { return g_scope.symbols_section; }

uint32_t hll_symbol_type(const IlSymbol *symbol) {
  auto it = g_scope.symbol_types.find(symbol);
  return it == g_scope.symbol_types.end() ? 0 : it->second;
}

uint8_t dbg_language_code(uint8_t source_language) {
  switch (source_language) {
  case 3: // PL/I
    return 4;
  case 5: // COBOL
    return 6;
  case 6:
    return 5;
  case 7:
    return 1;
  default: // 1, 2 and 8 keep their number; others are not described
    return source_language == 1 || source_language == 2 || source_language == 8 ? source_language
                                                                                : 0;
  }
}

void dbg_init_unit() {
  g_scope = ScopeState{};
  g_scope.block_label_stack.reserve(60);
  hll_type_table().language = dbg_language_code(backend_options.source_language);
  if (object_writer == nullptr)
    return;
  uint32_t types_class = object_writer->nameIndex(6, "DEBTYP", true);
  object_writer->defineSection(12, 7, "$$TYPES", 4, types_class, &g_scope.types_section);
  uint32_t symbols_class = object_writer->nameIndex(6, "DEBSYM", true);
  object_writer->defineSection(13, 9, "$$SYMBOLS", 4, symbols_class, &g_scope.symbols_section);
  g_scope.debug_active = true;
}

void dbg_finish_types(uint32_t phase) {
  ScopeState &s = g_scope;
  if (phase >= 2) {
    release_scope_lists();
    return;
  }
  hll_assign_indices();
  if (!s.debug_active || !records_wanted())
    return;
  std::vector<uint8_t> stream = hll_type_stream();
  OutBuffer *types = nullptr;
  object_writer->openSectionBuffer(s.types_section, 518, &types);
  if (outbuf_put(types, stream.data(), static_cast<int64_t>(stream.size())) < 0)
    inconsistent();
  object_writer->finishSection(s.types_section);
  object_writer->openSectionBuffer(s.symbols_section, kSymbolsMargin, nullptr);
  s.symbols_open = true;
  clear_labels();
  if (hll_type_table().language != 0)
    compiler_record();
}

void dbg_begin_scope(IlSymbol *procedure) {
  ScopeState &s = g_scope;
  s.scope_open = true;
  if (!s.debug_active || !records_wanted())
    return;
  s.procedure = procedure;
  s.debug_start_label = new_label();
  s.pending_begin_label = s.debug_start_label;
  if (s.proc_end_label == nullptr) {
    s.proc_end_label = new_label();
    s.block_label_stack.push_back(s.proc_end_label);
  }
  s.debug_end_label = new_label();
}

IlSymbol *dbg_end_scope() {
  ScopeState &s = g_scope;
  s.scope_open = false;
  if (s.scope_depth == 0 || !s.debug_active)
    return nullptr;
  --s.scope_depth;
  end_record();
  // The procedure record's length runs to here: its end label is placed now
  // and the next procedure makes its own.
  IlSymbol *end = s.proc_end_label;
  if (end != nullptr) {
    auto &stack = s.block_label_stack;
    stack.erase(std::remove(stack.begin(), stack.end(), end), stack.end());
    s.proc_end_label = nullptr;
  }
  return end;
}

void dbg_declare(const HllDeclaration &d, IlSymbol *symbol) {
  ScopeState &s = g_scope;
  if (d.storage_class == 11)
    return;
  if (symbol == nullptr) { // no storage to describe
    s.scope_open = false;
    return;
  }
  s.symbol_types[symbol] = type_index_of(d.type_number);
  if (s.scope_open) {
    ++s.scope_depth;
    uint16_t segment = static_cast<uint16_t>(symbol->segment);
    if (segment != s.last_segment) {
      s.last_segment = segment;
      Bytes b = {0x11};
      hll::put16(b, segment);
      hll::put16(b, 0);
      put_symbol(b, {{1, 7, symbol}});
    }
    procedure_record(d, symbol);
  } else {
    switch (d.storage_class) {
    case 1:
    case 2:
    case 3: {
      int32_t offset = symbol->offset;
      if ((symbol->flags & SYM_MEMBER) && symbol->parent != nullptr)
        offset += symbol->parent->offset;
      Bytes b = {0x04};
      hll::put32(b, static_cast<uint32_t>(offset));
      hll::put_index(b, s.symbol_types[symbol]);
      hll::put_name(b, d.name);
      put_symbol(b);
      break;
    }
    case 5:
    case 9:
    case 0x80:
    case 0x81:
    case 0x82:
    case 0x83: {
      IlSymbol *storage = storage_of(symbol);
      // A member of a static item already described (a COBOL elementary
      // item of its record) is found by its name in the record's type: the
      // static record would address the item's start, not the member.
      if (storage != symbol) {
        auto record = s.static_records.find(storage);
        if (record != s.static_records.end()) {
          Bytes b = {0x14};
          hll::put32(b, record->second);
          hll::put_name(b, d.name);
          put_symbol(b);
          break;
        }
      }
      s.static_records[symbol] = stream_position();
      Bytes b = {0x1E};
      hll::put32(b, 0);
      hll::put16(b, 0);
      hll::put_index(b, s.symbol_types[symbol]);
      hll::put_name(b, d.name);
      put_symbol(b, {{1, 1, storage}, {5, 7, storage}});
      break;
    }
    default:
      inconsistent();
    }
  }
  s.scope_open = false;
}

IlSymbol *dbg_begin_block(uint32_t key, uint32_t count) {
  ScopeState &s = g_scope;
  s.scope_open = false;
  if (!s.debug_active)
    return nullptr;
  if (count > 0) {
    s.backlink_list.push_back(key);
    s.backlink_list.push_back(stream_position());
    s.backlink_list.push_back(count);
  }
  IlSymbol *begin = nullptr;
  IlSymbol *end = nullptr;
  if (s.pending_begin_label != nullptr) {
    begin = s.pending_begin_label;
    end = s.debug_end_label;
    s.pending_begin_label = nullptr;
  } else {
    begin = new_label();
    end = new_label();
  }
  Bytes b = {0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  put_symbol(b, {{1, 1, begin}}, {{5, 0x44, end, begin}});
  s.block_label_stack.push_back(end);
  return begin;
}

IlSymbol *dbg_end_block() {
  ScopeState &s = g_scope;
  if (!s.debug_active)
    return nullptr;
  if (s.block_label_stack.empty())
    inconsistent();
  IlSymbol *end = s.block_label_stack.back();
  s.block_label_stack.pop_back();
  if (end == s.proc_end_label)
    s.proc_end_label = nullptr;
  end_record();
  return end;
}

void dbg_typedef_symbol(uint32_t record) {
  const DebugTypeRecord &r = hll_type_table().at(record);
  if (r.name.empty())
    return;
  Bytes b = {0x12};
  hll::put_index(b, hll_type_index(record));
  hll::put_name(b, r.name);
  put_symbol(b);
}

void dbg_tag_symbol(uint32_t record) {
  const DebugTypeRecord &r = hll_type_table().at(record);
  if (r.name.empty())
    return;
  Bytes b = {0x19};
  hll::put_index(b, hll_type_index(record));
  hll::put_name(b, r.name);
  put_symbol(b);
}

void dbg_end_unit() {
  const ScopeState &s = g_scope;
  if (s.debug_active && object_writer != nullptr) {
    if (s.symbols_open)
      object_writer->finishSection(s.symbols_section);
    if (OmfWriter *omf = object_writer->asOmfWriter())
      omf->unitRecord().unit_value = hll_type_table().records_written;
  }
  clear_labels();
  hll_reset();
}
